// Start-up, run loop and exit of a real engine application under Xvfb.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/app_process.h"

namespace {

using corvel_test::AppProcess;

// What is left of a finished run: its exit status and all it wrote to each stream.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run_app(std::map<std::string, std::string> env) {
  AppProcess app(CORVEL_TEST_APP_BINARY, env);
  // Waiting comes first, so that both outputs are complete when they are copied. The copies
  // outlive the process object, which is destroyed on return.
  int status = app.wait();
  return {status, app.out(), app.err()};
}

TEST(Startup, ExitRequestedFromAWorkerEndsWithItsCodeAfterExitRequestedThenExit) {
  Outcome run = run_app({{"CORVEL_TEST_WINDOWS", "[]"}, {"CORVEL_TEST_SCENARIO", "exit-3"}});
  EXPECT_EQ(run.status, 3) << run.err;
  auto requested = run.out.find("event: ExitRequested 3");
  // The line break is needed: without it the search would also match the start of `event:
  // ExitRequested 3`.
  auto exit = run.out.find("event: Exit\n");
  auto closed = run.out.find("resource closed");
  // These must be assertions that stop the test, because `npos` is the largest position and a
  // missing later line would pass the order checks below.
  ASSERT_NE(requested, std::string::npos) << run.out;
  ASSERT_NE(exit, std::string::npos) << run.out;
  ASSERT_NE(closed, std::string::npos) << run.out;
  EXPECT_LT(requested, exit);
  EXPECT_LT(exit, closed);
}

TEST(Startup, PreventKeepsTheLoopRunningUntilTheNextRequest) {
  Outcome run = run_app({{"CORVEL_TEST_WINDOWS", "[]"}, {"CORVEL_TEST_SCENARIO", "prevent-then-exit"}});
  // The first request carries code 4 and the second code 3, so a status of 3 shows that the
  // prevented request did not decide the exit.
  EXPECT_EQ(run.status, 3) << run.err;
  auto first = run.out.find("event: ExitRequested 4");
  auto second = run.out.find("event: ExitRequested 3");
  ASSERT_NE(first, std::string::npos) << run.out;
  ASSERT_NE(second, std::string::npos) << run.out;
  EXPECT_LT(first, second);
  // The first and last match coincide unless the line occurs twice, so the prevented request added
  // no exit event of its own.
  EXPECT_EQ(run.out.find("event: Exit\n"), run.out.rfind("event: Exit\n"));
}

TEST(Startup, ReadyIsDeliveredOnce) {
  Outcome run = run_app({{"CORVEL_TEST_WINDOWS", "[]"}, {"CORVEL_TEST_SCENARIO", "exit-3"}});
  auto first = run.out.find("event: Ready");
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_EQ(first, run.out.rfind("event: Ready"));
}

TEST(Startup, FailuresStopStartUpWith101AndTheirMessage) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string message;
  };
  // Each message is searched for as a part of the error output. The first stops at a colon, which
  // leaves the parser's detail after it free. The last case needs no scenario: the space in the
  // label `a b` is enough to fail.
  const Case cases[] = {
      {"plugin configuration other than null",
       {{"CORVEL_TEST_WINDOWS", "[]"}, {"CORVEL_TEST_SCENARIO", "plugin-config-1"}},
       "error while running corvel application: failed to initialize plugin `path`: "
       "Error deserializing 'plugins.path' within your Corvel configuration: "},
      {"a failing setup hook",
       {{"CORVEL_TEST_WINDOWS", "[]"}, {"CORVEL_TEST_SCENARIO", "setup-fails"}},
       "Failed to setup app: error encountered during setup hook: the test setup failed"},
      {"a configured window that cannot be created",
       {{"CORVEL_TEST_WINDOWS", R"([{"label": "a b"}])"}},
       "Failed to setup app: runtime error: Window labels must only include alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
  };
  for (const Case& c : cases) {
    // The trace names the case in a failure report, as all cases share the same two checks.
    SCOPED_TRACE(c.what);
    Outcome run = run_app(c.env);
    EXPECT_EQ(run.status, 101);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST(Startup, WindowsWithCreateFalseAreNotOpened) {
  // The only window is skipped, so nothing ends the loop but the requested exit.
  Outcome run = run_app({{"CORVEL_TEST_WINDOWS", R"([{"label": "main", "create": false}])"},
                     {"CORVEL_TEST_SCENARIO", "exit-3"}});
  EXPECT_EQ(run.status, 3) << run.err;
  // The status would be the same with a window open; the count the application prints is what
  // shows that none was made.
  EXPECT_NE(run.out.find("windows: 0"), std::string::npos) << run.out;
}

}  // namespace
