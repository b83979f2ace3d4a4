// Window and webview registries of a real application: refusals create nothing, closing forgets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
namespace x11 = corvel_test::x11;

// Starts the application with a named scenario that acts by itself and prints what happened, then
// checks that output. The first test lets the scenario finish with its second window, closes the
// main one and reads the output after the process has ended. The second waits for the last line
// expected from each of two webviews, stops the application and compares the page-load lines of
// each webview with a full list. Both print the output when a wait fails.
TEST(Managers, RefusedWindowsLeaveTheRegistriesAndTheScreenAsTheyWere) {
  corvel_test::TempDir data;
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_SCENARIO", "managers"}, {"XDG_DATA_HOME", data.str()}});
  // The bare window "second" is closed by the scenario itself; "main" is closed here.
  x11::WindowInfo main = x11::wait_for_window("Corvel Test");
  ASSERT_TRUE(app.wait_for_out("destroyed: second")) << app.out() << app.err();
  x11::request_close(main.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
  // The output is taken after wait(), so it includes the lines printed while `main` was being
  // destroyed.
  std::string out = app.out();
  EXPECT_NE(out.find("duplicate: a window with label `main` already exists"), std::string::npos) << out;
  EXPECT_NE(out.find("invalid: runtime error: Window labels must only include alphanumeric characters, `-`, "
                     "`/`, `:` and `_`."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("reparent: cannot reparent when using a WebviewWindow"), std::string::npos) << out;
  // The bare window counts as a window but has no webview, hence two and one.
  EXPECT_NE(out.find("windows: 2 webviews: 1"), std::string::npos) << out;
  EXPECT_NE(out.find("after destroy of second: window gone"), std::string::npos) << out;
  EXPECT_NE(out.find("after destroy of main: window gone, webview gone"), std::string::npos) << out;
}

// The application's handler, then the plugins' hooks, then the webview builder's own handler.
TEST(Managers, PageLoadsReachTheApplicationThePluginsAndTheBuilderInThatOrder) {
  corvel_test::TempDir data;
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_SCENARIO", "page-load"}, {"XDG_DATA_HOME", data.str()}});
  ASSERT_TRUE(app.wait_for_out("builder page-load side finished corvel://localhost")) << app.out() << app.err();
  // The two pages load independently, so the end of one says nothing about the other and both are
  // awaited.
  ASSERT_TRUE(app.wait_for_out("plugin page-load main finished corvel://localhost")) << app.out() << app.err();
  app.terminate();
  std::vector<std::string> side, main;
  std::istringstream lines(app.out());
  for (std::string line; std::getline(lines, line);) {
    // Lines are sorted by label because the two loads may interleave; only the order within one
    // webview is fixed.
    if (line.find(" page-load side ") != std::string::npos) side.push_back(line);
    if (line.find(" page-load main ") != std::string::npos) main.push_back(line);
  }
  const std::vector<std::string> expected_side = {
      "app page-load side started corvel://localhost",      "plugin page-load side started corvel://localhost",
      "builder page-load side started corvel://localhost",  "app page-load side finished corvel://localhost",
      "plugin page-load side finished corvel://localhost", "builder page-load side finished corvel://localhost"};
  EXPECT_EQ(side, expected_side);
  const std::vector<std::string> expected_main = {
      "app page-load main started corvel://localhost", "plugin page-load main started corvel://localhost",
      "app page-load main finished corvel://localhost", "plugin page-load main finished corvel://localhost"};
  EXPECT_EQ(main, expected_main);
}

}  // namespace
