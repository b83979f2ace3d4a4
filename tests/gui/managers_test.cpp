// Window and webview registries of a real application: refusals create nothing, closing forgets.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
namespace x11 = corvel_test::x11;

TEST(Managers, RefusedWindowsLeaveTheRegistriesAndTheScreenAsTheyWere) {
  corvel_test::TempDir data;
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_SCENARIO", "managers"}, {"XDG_DATA_HOME", data.str()}});
  // The bare window "second" is closed by the scenario itself; "main" is closed here.
  x11::WindowInfo main = x11::wait_for_window("Corvel Test");
  ASSERT_TRUE(app.wait_for_out("destroyed: second")) << app.out() << app.err();
  x11::request_close(main.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
  std::string out = app.out();
  EXPECT_NE(out.find("duplicate: a window with label `main` already exists"), std::string::npos) << out;
  EXPECT_NE(out.find("invalid: runtime error: Window labels must only include alphanumeric characters, `-`, "
                     "`/`, `:` and `_`."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("reparent: cannot reparent when using a WebviewWindow"), std::string::npos) << out;
  EXPECT_NE(out.find("windows: 2 webviews: 1"), std::string::npos) << out;
  EXPECT_NE(out.find("after destroy of second: window gone"), std::string::npos) << out;
  EXPECT_NE(out.find("after destroy of main: window gone, webview gone"), std::string::npos) << out;
}

}  // namespace
