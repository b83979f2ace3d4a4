// The page-side API package, as a page of the test application imports it from
// corvel://localhost/corvel/ and uses it against the real engine. Each case runs one part of
// tests/app/assets/js-api.js and checks what the page reported.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;

// Starts the application on js-api.html once per test, with the case's name and a report address
// in the query string, and checks the JSON that comes back. run() starts the process and
// report_of() waits for the report whose kind is the case's name. Each test looks for `failed`
// first, with a fatal assertion, because the lines after it read keys that a failed report need
// not have. Calls that can be refused are reported as an object with either `ok` or `error`, so a
// refusal is compared like any other value.
class JsApi : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  // Runs one case of the page; its report has the case's name as its kind.
  std::unique_ptr<AppProcess> run(const std::string& name) {
    // The map type is spelled out because make_unique forwards its arguments and cannot deduce a
    // type from a braced list.
    return std::make_unique<AppProcess>(
        CORVEL_TEST_APP_BINARY,
        std::map<std::string, std::string>{
            {"CORVEL_TEST_URL", "js-api.html?case=" + name + "&report=" + server.url("/report")},
            {"XDG_DATA_HOME", data.str()}});
  }

  // The case's report; a case whose page failed reports "failed" with the error instead.
  json report_of(const std::string& name) { return server.wait_for(name); }
};

TEST_F(JsApi, CoreInvokesConvertsAddressesAndClosesResources) {
  auto app = run("core");
  json r = report_of("core");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["isCorvel"], true);
  // The path is escaped as one component, slashes included: `/` becomes %2F and the space %20. In
  // the next line `:` becomes %3A and `|` becomes %7C.
  EXPECT_EQ(r["fileSrc"], "asset://localhost/%2Ftmp%2Fa%20b.png");
  EXPECT_EQ(r["ipcSrc"], "ipc://localhost/plugin%3Ax%7Cy");
  EXPECT_EQ(r["name"], (json{{"ok", "Corvel Test"}}));
  // Errors reach the page as rejected promises with the engine's texts.
  EXPECT_EQ(r["unknown"], (json{{"error", "Command register_listener not found"}}));
  EXPECT_EQ(r["refused"], (json{{"error", "Command plugin:app|nope not allowed by ACL"}}));
  EXPECT_EQ(r["firstClose"], (json{{"ok", nullptr}}));
  // Ids are handed out at run time, so the expected text is built from the `rid` the page
  // reported. The first close used the id up, which is why the second one is refused.
  EXPECT_EQ(r["secondClose"],
            (json{{"error", "The resource id " + std::to_string(r["rid"].get<uint32_t>()) + " is invalid."}}));
  app->terminate();
}

TEST_F(JsApi, ChannelsHandMessagesOnInTheOrderSentAndEnd) {
  auto app = run("channel");
  json r = report_of("channel");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["answer"], (json{{"ok", nullptr}}));
  // Comparing whole arrays checks the order as well as the content, and a lost or doubled message
  // fails too.
  EXPECT_EQ(r["got"], (json{"a", "long 20000", "c", "d"}));
  EXPECT_EQ(r["wire"], true);
  app->terminate();
}

TEST_F(JsApi, AppAnswersTheApplicationsValuesAndItsIcon) {
  auto app = run("app");
  json r = report_of("app");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["name"], "Corvel Test");
  EXPECT_EQ(r["version"], "1.2.3");
  EXPECT_EQ(r["identifier"], "org.corvel.test");
  EXPECT_EQ(r["engine"], "2.12.5");
  EXPECT_EQ(r["bundle"], "appimage");
  EXPECT_EQ(r["multiple"], true);
  // An empty array has to be written this way, since `json{}` would be null and compare unequal.
  EXPECT_EQ(r["stores"], json::array());
  EXPECT_EQ(r["iconIsImage"], true);
  EXPECT_EQ(r["iconSize"], (json{{"width", 2}, {"height", 1}}));
  // Two pixels in one row at four bytes each make eight: opaque red, then opaque blue.
  EXPECT_EQ(r["iconRgba"], (json{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(r["iconClose"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["exitWithoutCode"]["error"],
            "invalid args `code` for command `exit`: command exit missing required key code");
  app->terminate();
}

TEST_F(JsApi, PathResolvesDirectoriesAndJoinsPaths) {
  auto app = run("path");
  json r = report_of("path");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  const std::string app_data = data.str() + "/org.corvel.test";
  EXPECT_EQ(r["sep"], "/");
  EXPECT_EQ(r["delimiter"], ":");
  EXPECT_EQ(r["appData"], app_data);
  EXPECT_EQ(r["appLog"], app_data + "/logs");
  // The expected path is built on the directory the page itself reported, so the check holds
  // wherever the binary lies.
  EXPECT_EQ(r["resource"], r["resourceDir"].get<std::string>() + "/_up_/x");
  EXPECT_EQ(r["join"], "a/c");
  EXPECT_EQ(r["joinNothing"], ".");
  EXPECT_EQ(r["resolve"], "/tmp/y");
  EXPECT_EQ(r["normalize"], "a/c/");
  EXPECT_EQ(r["basename"], "file");
  EXPECT_EQ(r["extname"], "gz");
  EXPECT_EQ(r["dirname"], "/a");
  EXPECT_EQ(r["isAbsolute"], true);
  EXPECT_EQ(r["noParent"], (json{{"error", "path does not have a parent"}}));
  EXPECT_EQ(r["noExtension"], (json{{"error", "path does not have an extension"}}));
  EXPECT_TRUE(r["badDirectory"]["error"].get<std::string>().starts_with(
      "invalid args `directory` for command `resolve_directory`: invalid value: 24, expected one of: 1, 2, 3,"))
      << r["badDirectory"];
  app->terminate();
}

TEST_F(JsApi, ImagesAreMadeReadAndClosed) {
  auto app = run("image");
  json r = report_of("image");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["size"], (json{{"width", 2}, {"height", 1}}));
  // The bytes come back as RGBA for a 2 by 1 image, so 10, 20, 30, 40 is the left pixel and 50,
  // 60, 70, 80 the right one.
  EXPECT_EQ(r["rgba"], (json{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(r["close"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["afterClose"],
            (json{{"error", "The resource id " + std::to_string(r["rid"].get<uint32_t>()) + " is invalid."}}));
  EXPECT_TRUE(r["fromBytes"]["error"].get<std::string>().starts_with("creating an image from encoded bytes"))
      << r["fromBytes"];
  EXPECT_TRUE(r["badArgs"]["error"].get<std::string>().starts_with("invalid args `width` for command `new`"))
      << r["badArgs"];
  app->terminate();
}

TEST_F(JsApi, EventsReachPageListenersAndNativeOnes) {
  auto app = run("event");
  json r = report_of("event");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["seen"], (json{{{"n", 1}}, {{"n", 2}}}));  // the unlistened listener ran not
  EXPECT_EQ(r["onceSeen"], (json{"first"}));
  EXPECT_EQ(r["targeted"], "for main");
  EXPECT_EQ(r["names"], (json{"corvel://resize", "corvel://drag-drop"}));
  EXPECT_TRUE(r["badName"]["error"].get<std::string>().starts_with("invalid args `event` for command `emit`: "))
      << r["badName"];
  // The check above fixes the prefix naming the argument and the command; this one looks for the
  // reason anywhere behind it.
  EXPECT_NE(r["badName"]["error"].get<std::string>().find(
                "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."),
            std::string::npos);
  EXPECT_TRUE(r["badListen"]["error"].get<std::string>().starts_with("invalid args `event` for command `listen`: "))
      << r["badListen"];
  EXPECT_EQ(r["native"], (json{{"ok", nullptr}}));
  // This line comes from the process's own output, apart from the page's report, so it has to be
  // waited for separately.
  EXPECT_TRUE(app->wait_for_out(R"(native heard: {"from":"page","n":7})")) << app->out();
  app->terminate();
}

// Needs the window command set.
TEST_F(JsApi, WindowTitleAndResizeListener) {
  auto app = run("window");
  json r = report_of("window");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["title"], "Set through the API");
  // Finding the window by its new title shows that the title reached the X server and not just the
  // API's own answer.
  EXPECT_GT(corvel_test::x11::wait_for_window("Set through the API").id, 0u);
  ASSERT_FALSE(r["resizes"].empty()) << r;
  // Only the last entry is pinned, because the window may pass through other sizes before it gets
  // to this one.
  EXPECT_EQ(r["resizes"].back(), (json{{"width", 500}, {"height", 400}, {"physical", true}}));
  for (const json& seen : r["resizes"]) EXPECT_NE(seen["width"], 520) << "heard after unlisten: " << r["resizes"];
  // The window really did become 520 wide, so the missing 520 among the heard resizes means that
  // the unlistened handler stayed silent.
  EXPECT_EQ(r["innerSize"]["width"], 520);
  EXPECT_EQ(r["innerSize"]["height"], 420);
  EXPECT_EQ(r["all"], (json{"main"}));
  EXPECT_EQ(r["unknown"], (json{{"error", "window not found"}}));
  app->terminate();
}

// Needs the menu command set: the page's menu bar item is clicked as a user would.
TEST_F(JsApi, MenuItemActionRunsOnAClick) {
  auto app = run("menu");
  json ready = server.wait_for("menu-ready");
  ASSERT_FALSE(ready.contains("failed")) << ready["failed"];
  // The nested json::array calls are needed: in plain braces, a list holding a pair that starts
  // with a string would become an object with the key `run-item`.
  EXPECT_EQ(ready["items"], json::array({json::array({"run-item", "MenuItem"})})) << ready;
  corvel_test::x11::WindowInfo window = corvel_test::x11::wait_for_window("Corvel Test");
  // The bar's only item, "Run", starts at the window's top left corner. GTK activates a bar item
  // only when the release comes half a second after the press (a quick click opens the bar).
  corvel_test::x11::xdotool("mousemove --window " + std::to_string(window.id) +
                            " 16 10 sleep 0.2 mousedown 1 sleep 0.7 mouseup 1");
  json r = report_of("menu");
  ASSERT_FALSE(r.contains("failed")) << r["failed"];
  EXPECT_EQ(r["activated"], "run-item");
  EXPECT_EQ(r["text"], "Run");
  app->terminate();
}

}  // namespace
