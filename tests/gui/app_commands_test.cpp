// The app, image and resources command sets from real page scripts of the test application,
// whose access list admits every core command for loopback pages.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;

// Prepended to every page script in these tests. The tests read what call returns as an object
// with either "ok" or "error", so a refused command becomes data in the report. A script that
// awaits I.invoke directly stops at a rejection and never reports. bytesOf turns a binary answer
// into a plain array of numbers, which survives the JSON report.
constexpr const char* kHelpers = R"(
  const I = window.__CORVEL_INTERNALS__;
  const call = (cmd, args) => settle(I.invoke(cmd, args));
  const bytesOf = (v) => Array.from(new Uint8Array(v));
)";

// The application process is held by a local variable in each test body, so it is gone before the
// server and the data directory, which belong to the fixture, are destroyed.
class AppCommands : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  // Starts the application with its windows given as JSON text through the environment. Put the
  // pages on the server before calling this, because the windows load them on their own once the
  // process runs.
  std::unique_ptr<AppProcess> open(const std::string& windows) {
    return std::make_unique<AppProcess>(
        CORVEL_TEST_APP_BINARY,
        std::map<std::string, std::string>{{"CORVEL_TEST_WINDOWS", windows}, {"XDG_DATA_HOME", data.str()}});
  }
  std::unique_ptr<AppProcess> open_page(const std::string& script) {
    server.page("/", corvel_test::test_page(std::string(kHelpers) + script));
    // The innermost pairs become one object and json::array wraps it, giving
    // [{"label":"main","url":"..."}].
    return open(json::array({{{"label", "main"}, {"url", server.url("/")}}}).dump());
  }
};

TEST_F(AppCommands, InformationCommandsAnswerTheApplicationsValues) {
  // Answers are stored under the command's name, so one report carries them all, including those
  // of commands expected to fail.
  auto app = open_page(R"(
    (async () => {
      const names = ['version', 'name', 'identifier', 'corvel_version', 'bundle_type', 'supports_multiple_windows',
                     'app_show', 'app_hide', 'fetch_data_store_identifiers', 'register_listener', 'Version'];
      const out = {kind: 'info'};
      for (const name of names) out[name] = await call('plugin:app|' + name, {});
      report(out);
    })();
  )");
  json r = server.wait_for("info");
  EXPECT_EQ(r["version"]["ok"], "1.2.3");
  EXPECT_EQ(r["name"]["ok"], "Corvel Test");
  EXPECT_EQ(r["identifier"]["ok"], "org.corvel.test");
  EXPECT_EQ(r["corvel_version"]["ok"], "2.12.5");
  EXPECT_EQ(r["bundle_type"]["ok"], "appimage");
  EXPECT_EQ(r["supports_multiple_windows"]["ok"], true);
  // Compared as a whole object: indexing a missing "ok" on a mutable json value yields null, so
  // checking r["app_show"]["ok"] against null would also pass for an error answer.
  EXPECT_EQ(r["app_show"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["app_hide"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["fetch_data_store_identifiers"]["ok"], json::array());
  // Known to the access list, served by no handler; names match exactly.
  EXPECT_EQ(r["register_listener"]["error"], "Command register_listener not found");
  // The two refusals differ in form: the access list names the full command with its plugin
  // prefix, while a missing handler names only the bare command.
  EXPECT_EQ(r["Version"]["error"], "Command plugin:app|Version not allowed by ACL");
  app->terminate();
}

TEST_F(AppCommands, BadArgumentsAnswerInvalidArgsAndRunNothing) {
  // id16 holds 0 to 15, so slice(1) leaves 15 numbers, one short of the length that is accepted.
  // Property values are awaited in the order written, so "after" is asked last.
  auto app = open_page(R"(
    (async () => {
      const id16 = Array.from({length: 16}, (_, i) => i);
      report({kind: 'args',
        exitMissing: await call('plugin:app|exit', {}),
        exitText: await call('plugin:app|exit', {code: '7'}),
        exitFloat: await call('plugin:app|exit', {code: 7.5}),
        exitRange: await call('plugin:app|exit', {code: 2147483648}),
        exitRaw: await call('plugin:app|exit', new Uint8Array([7])),
        store16: await call('plugin:app|remove_data_store', {uuid: id16}),
        store15: await call('plugin:app|remove_data_store', {uuid: id16.slice(1)}),
        storeText: await call('plugin:app|remove_data_store', {uuid: 'abc'}),
        dockMissing: await call('plugin:app|set_dock_visibility', {}),
        dock: await call('plugin:app|set_dock_visibility', {visible: false}),
        theme: await call('plugin:app|set_app_theme', {theme: 3}),
        // Still running: the refused exits ran nothing.
        after: await call('plugin:app|name', {}),
      });
    })();
  )");
  json r = server.wait_for("args");
  EXPECT_EQ(r["exitMissing"]["error"], "invalid args `code` for command `exit`: command exit missing required key code");
  // A numeric string is not converted: '7' is refused although 7 would be valid.
  EXPECT_EQ(r["exitText"]["error"], "invalid args `code` for command `exit`: invalid type: string \"7\", expected i32");
  EXPECT_EQ(r["exitFloat"]["error"],
            "invalid args `code` for command `exit`: invalid type: floating point `7.5`, expected i32");
  // One past the largest i32, 2147483647.
  EXPECT_EQ(r["exitRange"]["error"], "invalid args `code` for command `exit`: invalid value: integer `2147483648`, expected i32");
  // Passing a Uint8Array in place of the argument object makes the whole payload raw bytes, so
  // there are no keys to look up.
  EXPECT_EQ(r["exitRaw"]["error"],
            "invalid args `code` for command `exit`: command exit expected a value for key code but the IPC call "
            "used a bytes payload");
  EXPECT_EQ(r["store16"], (json{{"ok", nullptr}}));
  // Only the prefix is fixed; the detail after it is left open. If the call had succeeded, "error"
  // would be null and get would throw, which also fails the test.
  EXPECT_TRUE(r["store15"]["error"].get<std::string>().starts_with("invalid args `uuid` for command `remove_data_store`: "))
      << r["store15"];
  EXPECT_TRUE(r["storeText"]["error"].get<std::string>().starts_with("invalid args `uuid` for command `remove_data_store`: "))
      << r["storeText"];
  EXPECT_EQ(r["dockMissing"]["error"],
            "invalid args `visible` for command `set_dock_visibility`: command set_dock_visibility missing required key "
            "visible");
  EXPECT_EQ(r["dock"], (json{{"ok", nullptr}}));
  // A number is refused for its type, while an unknown string such as 'blue' is accepted, as the
  // theme test below shows.
  EXPECT_TRUE(r["theme"]["error"].get<std::string>().starts_with("invalid args `theme` for command `set_app_theme`: "))
      << r["theme"];
  EXPECT_EQ(r["after"]["ok"], "Corvel Test");
  app->terminate();
}

TEST_F(AppCommands, ExitEndsTheProcessWithTheCode) {
  // The page reports nothing, since the process ends under it; the exit code is the only result.
  // Being nonzero, 7 cannot be confused with an ordinary successful end.
  auto app = open_page("I.invoke('plugin:app|exit', {code: 7});");
  EXPECT_EQ(app->wait(), 7);
}

TEST_F(AppCommands, TheThemeCommandSetsTheDarkPreferenceThePageSees) {
  // Every step expected to be light follows a dark one, so a false result proves that the command
  // changed the preference and is not left over from before. The nested frame callbacks resolve on
  // the second frame, after the first has had its chance to apply the style.
  auto app = open_page(R"(
    (async () => {
      const dark = () => matchMedia('(prefers-color-scheme: dark)').matches;
      const themeAfter = async (args) => {
        await I.invoke('plugin:app|set_app_theme', args);
        // The preference reaches the page's style at its next frame.
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        return dark();
      };
      report({kind: 'theme', initial: dark(),
        capitals: await themeAfter({theme: 'DARK'}), blue: await themeAfter({theme: 'blue'}),
        again: await themeAfter({theme: 'dark'}), nullTheme: await themeAfter({theme: null}),
        again2: await themeAfter({theme: 'Dark'}), absent: await themeAfter({})});
    })();
  )");
  json r = server.wait_for("theme");
  EXPECT_EQ(r, (json{{"kind", "theme"}, {"initial", false}, {"capitals", true}, {"blue", false}, {"again", true},
                     {"nullTheme", false}, {"again2", true}, {"absent", false}}));
  app->terminate();
}

// Two windows: "main" makes resources and tells "other" their ids through the event bus.
TEST_F(AppCommands, ImagesAndIconsLiveInTheCallingWebviewsTable) {
  // The image stays open on purpose, so "other" is later refused an id that is still live here.
  // The report goes out before the listener is set up, and told keeps repeated hellos from sending
  // the id more than once.
  server.page("/main", corvel_test::test_page(std::string(kHelpers) + R"(
    (async () => {
      const icon1 = (await call('plugin:app|default_window_icon', {})).ok;
      const icon2 = (await call('plugin:app|default_window_icon', {})).ok;
      const image = await call('plugin:image|new', {rgba: [1, 2, 3], width: 1, height: 1});
      const rid = image.ok;
      const rgba = await I.invoke('plugin:image|rgba', {rid});
      const out = {kind: 'main', icon1, icon2, image,
        rgba: bytesOf(rgba),
        size: await call('plugin:image|size', {rid}),
        iconSize: await call('plugin:image|size', {rid: icon1}),
        iconRgba: bytesOf(await I.invoke('plugin:image|rgba', {rid: icon2})),
        fromBytes: await call('plugin:image|from_bytes', {}),
        fromPath: await call('plugin:image|from_path', {path: '/etc/passwd'}),
        newShort: await call('plugin:image|new', {rgba: [1, 256], width: 1, height: 1}),
        newMissing: await call('plugin:image|new', {rgba: [], width: 1}),
        close1: await call('plugin:resources|close', {rid: icon1}),
        closeAgain: await call('plugin:resources|close', {rid: icon1}),
        sizeClosed: await call('plugin:image|size', {rid: icon1}),
        close2: await call('plugin:resources|close', {rid: icon2}),
      };
      report(out);
      // Tells "other" the image's id once it is listening.
      let told = false;
      const hello = I.transformCallback(() => {
        if (!told) I.invoke('plugin:event|emit', {event: 'rid', payload: rid});
        told = true;
      });
      await I.invoke('plugin:event|listen', {event: 'hello', target: {kind: 'Any'}, handler: hello});
    })();
  )"));
  // An event sent before its listener exists would be lost, hence the repeated hello every 50 ms.
  // heard is set before the first await, so the loop stops as soon as the id arrives.
  server.page("/other", corvel_test::test_page(std::string(kHelpers) + R"(
    let heard = false;
    const handler = I.transformCallback(async ({payload: rid}) => {
      heard = true;
      report({kind: 'other', rid,
        size: await call('plugin:image|size', {rid}),
        close: await call('plugin:resources|close', {rid})});
    });
    // Says hello until "main", listening at its own pace, answers with the id.
    I.invoke('plugin:event|listen', {event: 'rid', target: {kind: 'Any'}, handler}).then(function hello() {
      if (heard) return;
      I.invoke('plugin:event|emit', {event: 'hello'});
      setTimeout(hello, 50);
    });
  )"));
  auto app = open(json::array({{{"label", "main"}, {"url", server.url("/main")}},
                               {{"label", "other"}, {"url", server.url("/other")}}})
                      .dump());
  json r = server.wait_for("main");
  // Asking twice for the same icon makes two table entries, each with its own id and closed
  // separately.
  EXPECT_NE(r["icon1"], r["icon2"]);
  EXPECT_TRUE(r["icon1"].is_number_unsigned() && r["icon2"].is_number_unsigned());
  EXPECT_TRUE(r["image"]["ok"].is_number_unsigned()) << r["image"];
  // At four bytes per pixel a 1 by 1 image would take 4 bytes; the three given are expected back
  // unchanged.
  EXPECT_EQ(r["rgba"], (json{1, 2, 3}));
  EXPECT_EQ(r["size"]["ok"], (json{{"width", 1}, {"height", 1}}));
  EXPECT_EQ(r["iconSize"]["ok"], (json{{"width", 2}, {"height", 1}}));
  // Two pixels of four bytes each, matching the 2 by 1 size: opaque red, then opaque blue.
  EXPECT_EQ(r["iconRgba"], (json{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_TRUE(r["fromBytes"]["error"].get<std::string>().starts_with("creating an image from encoded bytes"));
  EXPECT_TRUE(r["fromPath"]["error"].get<std::string>().starts_with("creating an image from a file path"));
  // 1 fits in a byte and 256 is the first value that does not, so the error names that element.
  EXPECT_EQ(r["newShort"]["error"],
            "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8");
  EXPECT_EQ(r["newMissing"]["error"], "invalid args `height` for command `new`: command new missing required key height");
  EXPECT_EQ(r["close1"], (json{{"ok", nullptr}}));
  // dump writes a number as bare digits, so id 5 would give "The resource id 5 is invalid."
  std::string gone = "The resource id " + r["icon1"].dump() + " is invalid.";
  EXPECT_EQ(r["closeAgain"]["error"], gone);
  EXPECT_EQ(r["sizeClosed"]["error"], gone);
  // Closing the first icon left the second one open.
  EXPECT_EQ(r["close2"], (json{{"ok", nullptr}}));

  json other = server.wait_for("other");
  // "other" creates no resources of its own, so the id cannot match an entry there. The wording is
  // the same as for a closed id.
  std::string foreign = "The resource id " + other["rid"].dump() + " is invalid.";
  EXPECT_EQ(other["size"]["error"], foreign);
  EXPECT_EQ(other["close"]["error"], foreign);
  app->terminate();
}

}  // namespace
