// The tests' waits: one that runs out fails with what it waited for and the last value it saw, and
// a child that does not end in time is killed rather than waited for. Runs with a patience of 1 s.
#include "tests/support/patience.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"

namespace {

using corvel_test::WaitTimedOut;

std::string message_of(const std::function<void()>& wait) {
  try {
    wait();
  } catch (const WaitTimedOut& e) {
    return e.what();
  }
  return "no time-out";
}

TEST(Patience, AWaitThatRunsOutNamesWhatItWaitedForAndTheLastValue) {
  int tries = 0;
  EXPECT_EQ(message_of([&] {
              corvel_test::eventually("the answer 42", [&] { return ++tries; }, [](int v) { return v == 42 * 1000; });
            }).substr(0, 37),
            "waited 1 s for the answer 42; last se");
  EXPECT_GT(tries, 1);
  EXPECT_EQ(corvel_test::eventually("three", [&] { return tries = 3; }, [](int v) { return v == 3; }), 3);
}

TEST(Patience, AReportThatNeverComesFailsNamingItAndTheLastReport) {
  corvel_test::LoopbackServer server;
  EXPECT_EQ(message_of([&] { server.wait_for("loaded"); }),
            "waited 1 s for the report `loaded`; last seen: no report at all");
}

TEST(Patience, AChildThatDoesNotEndIsKilledAndTheTestFails) {
  corvel_test::AppProcess child("/bin/sh", {}, {"-c", "trap '' TERM; echo deaf; sleep 60"});
  ASSERT_TRUE(child.wait_for_out("deaf"));
  child.terminate();
  int status = 0;
  EXPECT_NONFATAL_FAILURE(status = child.wait(), "to end; killed it");
  EXPECT_EQ(status, 128 + 9);
}

}  // namespace
