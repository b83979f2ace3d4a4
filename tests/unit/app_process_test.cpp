// The tests' child-process helper: what it starts is read to the end, and what it cannot start is
// refused with the reason, leaving no descriptor or allocation behind.
#include "tests/support/app_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using corvel_test::AppProcess;

size_t open_fds() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(AppProcess, ReadsTheChildsOutputAndExitStatus) {
  AppProcess child("/bin/sh", {{"GREETING", "hello"}}, {"-c", "echo $GREETING; echo oops >&2; exit 3"});
  EXPECT_EQ(child.wait(), 3);
  EXPECT_EQ(child.out(), "hello\n");
  EXPECT_EQ(child.err(), "oops\n");
}

TEST(AppProcess, ABinaryThatCannotStartIsRefusedWithItsReasonAndLeavesNothingOpen) {
  const size_t before = open_fds();
  try {
    AppProcess child("/nonexistent/binary", {});
    ADD_FAILURE() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "cannot start /nonexistent/binary: No such file or directory");
  }
  EXPECT_EQ(open_fds(), before);
}

}  // namespace
