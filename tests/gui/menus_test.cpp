// Menus built by page scripts of the test application: menu bars, context menus, the default menu,
// the application menu, and item activations reaching scripts through channels.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;
namespace x11 = corvel_test::x11;

// `menu(command, args)` invokes the menu set; `channel(name)` is a handler reference whose
// deliveries are reported as {kind: name, id, got} with every id that channel received so far.
constexpr const char* kMenuScript = R"(
  const I = window.__CORVEL_INTERNALS__;
  const menu = (command, args = {}) => I.invoke('plugin:menu|' + command, args);
  const test = (command, args = {}) => I.invoke('plugin:test|' + command, args);
  const channels = {};
  const channel = (name) => {
    channels[name] = [];
    return '__CHANNEL__:' + I.transformCallback((m) => {
      if (m.end) return;
      channels[name].push(m.message);
      report({kind: name, id: m.message, got: channels[name]});
    });
  };
  // Resolves once the webview sits below a menu bar packed above it.
  const h0 = innerHeight;
  const barShown = async () => { while (innerHeight >= h0) await new Promise((r) => setTimeout(r, 20)); };
)";

// Fixture for tests that drive the application from outside: the page script builds the menus, the
// test clicks or types through the X server, and the page answers with reports that the test
// collects from the server by their `kind`. The application is a local variable in each test body,
// so it is destroyed before the server and the data directory it uses.
class Menus : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  // Serves `script` behind the shared helpers, so a test script can use `menu`, `test`, `channel`
  // and `barShown` without declaring them. `env` is taken by value and extended here; the two
  // assignments overwrite entries a caller passed under the same names. The page is registered
  // before the process starts, since the application loads it on its own as soon as it is up.
  std::unique_ptr<AppProcess> open(const std::string& script, std::map<std::string, std::string> env = {}) {
    server.page("/", corvel_test::test_page(std::string(kMenuScript) + script, "", "Menus"));
    env["CORVEL_TEST_URL"] = server.url("/");
    env["XDG_DATA_HOME"] = data.str();
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }

  // Takes a picture for a person to look at; no expectation depends on it. The name alone decides
  // the path, so two calls with the same name would write to the same file. The leading
  // `::testing::` matters: a bare `TempDir` is the directory class used by the fixture.
  std::string shot(const std::string& name) {
    std::string path = ::testing::TempDir() + "menus_" + name + ".png";
    x11::screenshot(path);
    return path;
  }

  // Gives the keyboard to the window titled `title`. Weston gives it to the window that opened
  // last, and its keys come from the X server it runs in, so the keys below reach it there too.
  static void focus(AppProcess& app, const std::string& title) {
    // On Wayland this only waits until the frame appears in the accessibility tree. A failed
    // ASSERT here returns from this helper, not from the calling test, which then carries on.
    if (corvel_test::wayland_lane()) {
      auto seen = corvel_test::atspi(app.pid(), {"find", "frame", title});
      ASSERT_EQ(seen.status, 0) << seen.output;
      return;
    }
    // With --sync, xdotool returns once the window is active, so keys sent by the next call do not
    // land in whatever window had the focus before.
    x11::xdotool("windowactivate --sync " + std::to_string(x11::wait_for_window(title).id));
  }

  // Returns a piece of an xdotool command line, not a finished call. The trailing space lets
  // callers append further steps, so that the move, the pause and the button run in one xdotool
  // process. The coordinates are relative to the window.
  static std::string move(unsigned long window, int x, int y) {
    return "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) + " ";
  }
  // A click on an item of a menu that has just opened. GTK takes a release within half a second of
  // a menu opening for the end of the press that opened it, so the button is held that long.
  static void click_at(int x, int y) {
    // The coordinates here are screen coordinates, as wait_for_popup gives them. The pointer first
    // stops 8 pixels to the left and then moves onto the target, so the menu sees a motion even
    // when the pointer already rested there. For x = 130 it goes to 122 and then to 130. The
    // button is down for 0.7 seconds, past the half second GTK asks for.
    x11::xdotool("mousemove " + std::to_string(x - 8) + " " + std::to_string(y) + " sleep 0.1 mousemove " +
                 std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 mousedown 1 sleep 0.7 mouseup 1");
  }
  // A quick click, for a bar item that holds a submenu: it opens the submenu and leaves it open
  // for click_at. Use hold_click for a bar item that is to be activated itself.
  static void click(unsigned long window, int x, int y) { x11::xdotool(move(window, x, y) + "sleep 0.2 click 1"); }
  // A press and release on an item of a menu bar that is not open yet: GTK opens the bar on a quick
  // click and activates the item only when the release comes half a second after the press.
  static void hold_click(unsigned long window, int x, int y) {
    x11::xdotool(move(window, x, y) + "sleep 0.2 mousedown 1 sleep 0.7 mouseup 1");
  }
};

// The bar reads: Hello | Silent | More, with More holding Check and Deep.
TEST_F(Menus, AWindowMenuBarDeliversClickedItemsToTheirChannelsOnly) {
  CORVEL_SKIP_ON_WAYLAND("clicks at X11 window coordinates and finds the open menu as an X11 window");
  // The menu mixes references to existing items, written as [rid, kind], with inline payloads that
  // are created along with it. `onCheck` does not use `channel` because it has to call back into
  // the menu set before it reports; it reads `checkRid` at delivery time, long after the item was
  // created and the variable filled. `ready` is sent after barShown, so the clicks below find the
  // bar in place.
  auto app = open(R"(
    let checkRid;
    const onCheck = '__CHANNEL__:' + I.transformCallback(async (m) => {
      if (m.end) return;
      const clicked = await menu('is_checked', {rid: checkRid});
      await menu('set_checked', {rid: checkRid, checked: false});
      const cleared = await menu('is_checked', {rid: checkRid});
      await menu('set_checked', {rid: checkRid, checked: true});
      const set = await menu('is_checked', {rid: checkRid});
      report({kind: 'check', id: m.message, clicked, cleared, set});
    });
    (async () => {
      const [helloRid] = await menu('new', {kind: 'MenuItem', options: {id: 'hello', text: 'Hello', accelerator: '<Primary>h'},
                                            handler: channel('hello')});
      [checkRid] = await menu('new', {kind: 'Check', options: {id: 'check', text: 'Check', checked: false},
                                      handler: onCheck});
      const [menuRid, menuId] = await menu('new', {kind: 'Menu', handler: channel('menu'), options: {items: [
        [helloRid, 'MenuItem'],
        {id: 'silent', text: 'Silent'},
        {id: 'more', text: 'More', items: [[checkRid, 'Check'], {id: 'deep', text: 'Deep', handler: channel('deep')}]},
      ]}});
      const previous = await menu('set_as_window_menu', {rid: menuRid});
      const slot = await test('window_menu', {label: 'main'});
      await barShown();
      report({kind: 'ready', previous, slot, menuId});
    })().catch((e) => report({kind: 'ready', error: String(e)}));
  )");
  json ready = server.wait_for("ready");
  ASSERT_FALSE(ready.contains("error")) << ready.dump();
  // The call returns the menu it replaced, and this window had none yet.
  EXPECT_TRUE(ready["previous"].is_null());
  // A braced list made of pairs that start with a string becomes a JSON object, here {id,
  // appWide}. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments. `appWide` is false because the menu was set on the window itself.
  EXPECT_EQ(ready["slot"], (json{{"id", ready["menuId"]}, {"appWide", false}}));
  unsigned long window = x11::wait_for_window("Corvel Test").id;
  std::printf("menu bar: %s\n", shot("bar").c_str());

  // The bar is hit by window coordinates: x = 25 lies in Hello, 76 in Silent and 127 in More, with
  // y = 12 inside the bar's height. Changing a text or the order of the items in the script moves
  // these points.
  hold_click(window, 25, 12);
  json hello = server.wait_for("hello");
  EXPECT_EQ(hello["id"], "hello");
  // One activation is heard in three places: the item's channel in the page, the application's
  // handler and the window's handler, which also names the window.
  ASSERT_TRUE(app->wait_for_out("menu event: hello"));
  ASSERT_TRUE(app->wait_for_out("window menu event: main hello"));

  // Heard by the application and the window, but no script asked for it.
  hold_click(window, 76, 12);
  ASSERT_TRUE(app->wait_for_out("window menu event: main silent"));
  // Hello is clicked again so that its channel reports its whole history. Two entries, both
  // `hello`, show that the click on Silent in between did not reach this channel. Waiting for
  // Silent's line first makes sure that click was handled before this one.
  hold_click(window, 25, 12);
  hello = server.wait_for("hello");
  EXPECT_EQ(hello["got"], (json{"hello", "hello"}));

  click(window, 127, 12);
  // The rectangle is where the dropdown really opened on the screen, so the next click does not
  // depend on where the window was placed. An offset of 16 down from its top hits the first row,
  // Check.
  x11::Rect dropdown = x11::wait_for_popup();
  std::printf("submenu: %s\n", shot("submenu").c_str());
  click_at(dropdown.x + 30, dropdown.y + 16);
  json check = server.wait_for("check");
  EXPECT_EQ(check["id"], "check");
  // The item was created unchecked, so `true` here means the click had already toggled it when its
  // channel was called. The handler then sets it to false and back to true, reading the state
  // after each step.
  EXPECT_EQ(check["clicked"], true);
  EXPECT_EQ(check["cleared"], false);
  EXPECT_EQ(check["set"], true);

  // The item's accelerator works while it is in the window's menu bar.
  x11::xdotool("key ctrl+h");
  // The third entry comes from the key press: an accelerator ends up in the same channel as a
  // click on the item.
  hello = server.wait_for("hello");
  EXPECT_EQ(hello["got"], (json{"hello", "hello", "hello"}));
  app->terminate();
  app->wait();
}

TEST_F(Menus, AContextMenuPopsUpAtAPointOrAtThePointerAndDeliversItsItems) {
  CORVEL_SKIP_ON_WAYLAND("finds the popped-up menu as an X11 override-redirect window");
  // The menu is shown twice. The script opens it first at a point in the page; choosing Pop B then
  // makes `onB` open the same menu once more with `at: null`, which means at the pointer.
  // `menuRid` is declared outside the async function because the handler needs it after that
  // function has ended.
  auto app = open(R"(
    let menuRid;
    const onB = '__CHANNEL__:' + I.transformCallback(async (m) => {
      if (m.end) return;
      report({kind: 'b', id: m.message});
      await menu('popup', {rid: menuRid, kind: 'Menu', at: null});
      report({kind: 'again'});
    });
    (async () => {
      [menuRid] = await menu('new', {kind: 'Menu', handler: channel('menu'), options: {items: [
        {id: 'pop-a', text: 'Pop A', handler: channel('a')},
        {id: 'pop-b', text: 'Pop B', handler: onB},
        {id: 'pop-c', text: 'Pop C, with an icon', icon: 'Add'},
      ]}});
      await menu('popup', {rid: menuRid, kind: 'Menu', at: {Logical: {x: 60, y: 80}}});
      report({kind: 'shown'});
    })().catch((e) => report({kind: 'shown', error: String(e)}));
  )");
  json shown = server.wait_for("shown");
  ASSERT_FALSE(shown.contains("error")) << shown.dump();
  x11::wait_for_window("Corvel Test");
  x11::Rect popup = x11::wait_for_popup();
  std::printf("context menu: %s\n", shot("context").c_str());
  // The rows are about 25 pixels apart: 16 down from the top is Pop A and 16 + 25 = 41 is Pop B.
  click_at(popup.x + 30, popup.y + 41);
  EXPECT_EQ(server.wait_for("b")["id"], "pop-b");
  // `again` is reported once the second popup call has returned. Looking for a popup before that
  // could find the first menu, and the position check below would then compare it with itself.
  server.wait_for("again");
  // The pointer still rests on the row clicked above. With a first menu at (100, 200) that is
  // (130, 241), so the checks accept a second menu whose corner has x from 90 to 170 and y from
  // 201 to 281.
  x11::Rect at_pointer = x11::wait_for_popup();
  // GTK puts a menu without a place next to the pointer, which is still where it clicked.
  EXPECT_NEAR(at_pointer.x, popup.x + 30, 40);
  EXPECT_NEAR(at_pointer.y, popup.y + 41, 40);
  std::printf("context menu at the pointer: %s\n", shot("context_pointer").c_str());
  click_at(at_pointer.x + 30, at_pointer.y + 16);
  EXPECT_EQ(server.wait_for("a")["id"], "pop-a");
  app->terminate();
  app->wait();
}

TEST_F(Menus, TheDefaultMenuAndTheOrderOfAddedItems) {
  // The script has two parts that share one report. The first walks the default menu: `items`
  // yields [rid, id, kind] triples, and the rid and kind of a triple are what the follow-up calls
  // need. The second builds two submenus that start with one item each and changes them with
  // prepend, append, insert and the remove calls. They are never attached to a window, so they
  // leave the default menu in the bar alone.
  auto app = open(R"(
    const ids = async (rid, kind) => (await menu('items', {rid, kind})).map((x) => x[1]);
    const submenuOf = async (id) => (await menu('new', {kind: 'Submenu', handler: channel(id),
        options: {id, text: id, items: [{id: id + 'C', text: 'C'}]}}))[0];
    (async () => {
      const [rid, id] = await menu('create_default');
      const top = await menu('items', {rid, kind: 'Menu'});
      const submenus = [];
      for (const [r, i, k] of top) {
        const children = await menu('items', {rid: r, kind: k});
        const texts = [];
        for (const [cr, ci, ck] of children) texts.push(await menu('text', {rid: cr, kind: ck}));
        submenus.push({id: i, kind: k, text: await menu('text', {rid: r, kind: k}), texts,
                       kinds: children.map((c) => c[2])});
      }
      await menu('set_as_window_menu', {rid});
      await barShown();

      const s1 = await submenuOf('s1');
      await menu('prepend', {rid: s1, kind: 'Submenu', items: [{id: 'A', text: 'A'}, {id: 'B', text: 'B'}]});
      const s2 = await submenuOf('s2');
      await menu('append', {rid: s2, kind: 'Submenu', items: [{id: 'A', text: 'A'}, {id: 'B', text: 'B'}]});
      await menu('insert', {rid: s2, kind: 'Submenu', position: 1,
                            items: [{id: 'X', text: 'X', checked: true}, {id: 'Y', text: 'Y', items: []}]});
      const first = await menu('items', {rid: s2, kind: 'Submenu'});
      const second = await menu('items', {rid: s2, kind: 'Submenu'});
      const removed = await menu('remove_at', {rid: s2, kind: 'Submenu', position: 1});
      const pastTheEnd = await menu('remove_at', {rid: s2, kind: 'Submenu', position: 40});
      const got = await menu('get', {rid: s2, kind: 'Submenu', id: 'A'});
      await menu('remove', {rid: s2, kind: 'Submenu', item: [got[0], got[2]]});
      report({kind: 'structure', id, submenus, prepended: await ids(s1, 'Submenu'), inserted: first,
              again: second, removed, pastTheEnd, got, afterRemove: await ids(s2, 'Submenu')});
    })().catch((e) => report({kind: 'structure', error: String(e)}));
  )");
  json r = server.wait_for("structure");
  ASSERT_FALSE(r.contains("error")) << r.dump();
  std::printf("default menu: %s\n", shot("default").c_str());
  // This has to be an ASSERT: the lines below index the three submenus by position.
  ASSERT_EQ(r["submenus"].size(), 3u);
  EXPECT_EQ(r["submenus"][0]["text"], "_Edit");
  EXPECT_EQ(r["submenus"][1]["text"], "_Window");
  EXPECT_EQ(r["submenus"][2]["text"], "_Help");
  EXPECT_EQ(r["submenus"][1]["id"], "__corvel_window_menu__");
  EXPECT_EQ(r["submenus"][2]["id"], "__corvel_help_menu__");
  // An underscore marks the mnemonic letter, as in `Cu_t`. The empty string at index 2 is the
  // separator, which has a place in the list but no text.
  EXPECT_EQ(r["submenus"][0]["texts"], (json{"_Undo", "_Redo", "", "Cu_t", "_Copy", "_Paste", "Select _All"}));
  EXPECT_EQ(r["submenus"][1]["texts"], (json{"_Minimize", "Ma_ximize", "_Close Window"}));
  EXPECT_EQ(r["submenus"][2]["texts"], (json{"_About Corvel Test"}));
  for (const json& submenu : r["submenus"]) {
    EXPECT_EQ(submenu["kind"], "Submenu");
    for (const json& kind : submenu["kinds"]) EXPECT_EQ(kind, "Predefined");
  }

  // Alt and a top-level item's mnemonic open its menu; the About item opens GTK's About dialog,
  // whose logo is the window's icon when the page gave none.
  if (!corvel_test::wayland_lane()) {
    focus(*app, "Corvel Test");
    x11::xdotool("key alt+e");
    // The Edit menu must be on the screen before the picture is taken and before the Escape keys
    // are sent, or they would have nothing to close.
    x11::wait_for_popup();
    std::printf("default menu, Edit open: %s\n", shot("default_edit").c_str());
    // The pauses give GTK time to leave the Edit menu before alt+h asks for Help. Sent without
    // them, the keys could still be taken by the menu that is closing.
    x11::xdotool("key Escape sleep 0.3 key Escape sleep 0.3 key alt+h");
    // The accessibility name of an item is its text without the mnemonic underscore, so `_About
    // Corvel Test` is looked up as `About Corvel Test`. Waiting until it shows ensures that the
    // plain `a` below goes to the menu and not to the page.
    auto shown = corvel_test::atspi(app->pid(), {"showing", "menu item", "About Corvel Test"});
    ASSERT_EQ(shown.status, 0) << shown.output;
    x11::xdotool("key a");
    x11::wait_for_window("About Corvel Test");
    // The description and the authors the build passes.
    auto described = corvel_test::atspi(app->pid(), {"find", "label", "Corvel test app"});
    EXPECT_EQ(described.status, 0) << described.output;
    std::printf("about dialog: %s\n", shot("about").c_str());
    // The names are looked up after the Credits button has been pressed, because that is the part
    // of the dialog that lists the authors.
    auto credits = corvel_test::atspi(app->pid(), {"press", "toggle button", "Credits"});
    ASSERT_EQ(credits.status, 0) << credits.output;
    auto authors = corvel_test::atspi(app->pid(), {"find", "label", "Ada Lovelace", "label", "Grace Hopper"});
    EXPECT_EQ(authors.status, 0) << authors.output;
    std::printf("about dialog, credits: %s\n", shot("about_credits").c_str());
  }

  // Prepending puts the payloads at the front one after the other, which reverses them: [s1C]
  // becomes [A, s1C] and then [B, A, s1C].
  EXPECT_EQ(r["prepended"], (json{"B", "A", "s1C"}));
  // Inserted at 1 and 2 in array order, each payload becoming the kind its keys say.
  json expected = json::array({json::array({"s2C", "Submenu"}), json::array({"X", "Check"}),
                               json::array({"Y", "Submenu"}), json::array({"A", "MenuItem"}),
                               json::array({"B", "MenuItem"})});
  // The submenu starts as [s2C], append makes it [s2C, A, B], and inserting X and Y at position 1
  // gives [s2C, X, Y, A, B]. The sizes are asserted first because the loops use the same index for
  // both lists.
  ASSERT_EQ(r["inserted"].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r["inserted"][i][1], expected[i][0]);
    // Both `items` calls must name the same items in the same order, while the resource ids in
    // front differ. A script therefore cannot compare rids to tell whether two references mean the
    // same item; the id in the second place does that.
    EXPECT_EQ(r["again"][i][1], expected[i][0]);
    EXPECT_NE(r["inserted"][i][0], r["again"][i][0]) << "each call hands out fresh resource ids";
  }
  // A payload with just an id and a text becomes a plain item. `checked` is what made X a Check,
  // and `items`, although empty, is what made Y a Submenu.
  EXPECT_EQ(r["inserted"][0][2], "MenuItem");
  for (size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(r["inserted"][i][2], expected[i][1]);
  // Position 1 of [s2C, X, Y, A, B] is X, so the call returns X's triple and leaves [s2C, Y, A,
  // B].
  EXPECT_EQ(r["removed"][1], "X");
  EXPECT_EQ(r["removed"][2], "Check");
  // Removing past the end is answered with null and not with an error; a rejection would have
  // ended the script in its catch. Inserting past the end, by contrast, is refused, as the test of
  // bad input shows.
  EXPECT_TRUE(r["pastTheEnd"].is_null());
  EXPECT_EQ(r["got"][1], "A");
  // `remove` takes a [rid, kind] reference, which the script builds from the first and third parts
  // of the triple `get` returned. Taking A out of [s2C, Y, A, B] leaves these three.
  EXPECT_EQ(r["afterRemove"], (json{"s2C", "Y", "B"}));
  app->terminate();
  app->wait();
}

TEST_F(Menus, TheApplicationMenuGoesToEveryWindowWithoutItsOwnMenuIncludingLaterOnes) {
  // The order of the calls sets up the three situations: `main` gets a menu of its own, `second`
  // is open before there is an application menu, and `third` opens after it was set. `slots` is
  // then read before the application menu is replaced, after that, and once more after a call that
  // names a window that does not exist.
  auto app = open(R"(
    const slots = async () => ({main: await test('window_menu', {label: 'main'}),
                                second: await test('window_menu', {label: 'second'}),
                                third: await test('window_menu', {label: 'third'}).catch(() => 'none')});
    const newMenu = async (text) => menu('new', {kind: 'Menu', handler: channel(text),
                                                 options: {items: [{text}]}});
    (async () => {
      await test('open_window', {label: 'second'});
      const [ownRid, ownId] = await newMenu('Own');
      await menu('set_as_window_menu', {rid: ownRid});
      const [appRid, appId] = await newMenu('App');
      const previous = await menu('set_as_app_menu', {rid: appRid});
      await test('open_window', {label: 'third'});
      const before = await slots();
      const [nextRid, nextId] = await newMenu('Next');
      const replaced = await menu('set_as_app_menu', {rid: nextRid});
      const after = await slots();
      const unknown = await menu('set_as_window_menu', {rid: ownRid, window: 'nobody'});
      report({kind: 'menus', ownId, appId, nextId, previous, before, replaced, after, unknown,
              unchanged: await slots()});
    })().catch((e) => report({kind: 'menus', error: String(e)}));
  )");
  json r = server.wait_for("menus");
  ASSERT_FALSE(r.contains("error")) << r.dump();
  // The script's report does not prove that the third window is on the screen yet, so it is looked
  // up by its title before the picture is taken.
  if (corvel_test::wayland_lane()) {
    EXPECT_EQ(corvel_test::atspi(app->pid(), {"find", "frame", "third"}).status, 0);
  } else {
    x11::wait_for_window("third");
  }
  std::printf("application menu: %s\n", shot("app_menu").c_str());
  EXPECT_TRUE(r["previous"].is_null());
  // The window's own menu wins over the application menu, even though the application menu was set
  // later.
  EXPECT_EQ(r["before"]["main"], (json{{"id", r["ownId"]}, {"appWide", false}}));
  EXPECT_EQ(r["before"]["second"], (json{{"id", r["appId"]}, {"appWide", true}}));
  EXPECT_EQ(r["before"]["third"], (json{{"id", r["appId"]}, {"appWide", true}}));
  // Replacing the application menu returns the one it replaced, with the id in second place, in
  // the same way as set_as_window_menu does.
  EXPECT_EQ(r["replaced"][1], r["appId"]);
  EXPECT_EQ(r["after"]["main"], (json{{"id", r["ownId"]}, {"appWide", false}}));
  // Both windows that show the application menu move to the new one, whether they were opened
  // before or after the first was set.
  EXPECT_EQ(r["after"]["second"], (json{{"id", r["nextId"]}, {"appWide", true}}));
  EXPECT_EQ(r["after"]["third"], (json{{"id", r["nextId"]}, {"appWide", true}}));
  // An unknown window label gives null without an error, and the slots of all three windows read
  // the same afterwards.
  EXPECT_TRUE(r["unknown"].is_null());
  EXPECT_EQ(r["unchanged"], r["after"]);
  app->terminate();
  app->wait();
}

TEST_F(Menus, AClosedResourceKeepsItsBarWorkingUntilTheMenuIsReplacedThenItIsFreedOnTheMainThread) {
  // The script closes its resource as soon as the menu is in the bar, so from then on it holds
  // nothing that refers to it. Clicking Kept must still reach `onKept`, which swaps in another
  // menu. That call hands back the old menu under a resource id, `previous[0]`, and the handler
  // closes this too; with the bar and the script both done with it, the native menu can be
  // released. The log setting passed with the script is for the lines checked below.
  auto app = open(R"(
    let id;
    const onKept = '__CHANNEL__:' + I.transformCallback(async (m) => {
      if (m.end) return;
      const [nextRid] = await menu('new', {kind: 'Menu', handler: channel('next'), options: {items: [{text: 'Next'}]}});
      const previous = await menu('set_as_window_menu', {rid: nextRid});
      await I.invoke('plugin:resources|close', {rid: previous[0]});
      report({kind: 'replaced', clicked: m.message, previous});
    });
    (async () => {
      let rid;
      [rid, id] = await menu('new', {kind: 'Menu', handler: channel('menu'),
                                     options: {items: [{id: 'kept', text: 'Kept', handler: onKept}]}});
      await menu('set_as_window_menu', {rid});
      await I.invoke('plugin:resources|close', {rid});
      await barShown();
      report({kind: 'ready', id});
    })().catch((e) => report({kind: 'ready', error: String(e)}));
  )", {{"CORVEL_TEST_LOG", "corvel_runtime_webkit"}});
  json ready = server.wait_for("ready");
  ASSERT_FALSE(ready.contains("error")) << ready.dump();
  if (corvel_test::wayland_lane()) {
    // F10 selects the bar's first item; Return activates it.
    focus(*app, "Corvel Test");
    x11::xdotool("key F10 sleep 0.3 key Return");
  } else {
    hold_click(x11::wait_for_window("Corvel Test").id, 25, 12);
  }
  json replaced = server.wait_for("replaced");
  EXPECT_EQ(replaced["clicked"], "kept");
  // The menu handed back is the same one, recognised by its id although the first handle to it had
  // been closed.
  EXPECT_EQ(replaced["previous"][1], ready["id"]);
  std::string menu_id = ready["id"];
  // The line break at the end makes the whole id match: without it, a menu id such as `1` would
  // also be found in a line about `12`. The menu and its item are released separately, so a line
  // is expected for each.
  ASSERT_TRUE(app->wait_for_out("log: released native menu " + menu_id + "\n")) << app->out();
  ASSERT_TRUE(app->wait_for_out("log: released native menu kept\n")) << app->out();
  std::printf("replaced menu: %s\n", shot("replaced").c_str());
  app->terminate();
  app->wait();
  // This is read after the process has ended, so it also covers what was released while the
  // application shut down.
  EXPECT_EQ(app->out().find("off the main thread"), std::string::npos) << app->out();
}

// A person who does not use the pointer: Alt and an item's mnemonic open its menu, the next
// mnemonic activates an item, and an accelerator works with no menu open.
TEST_F(Menus, AMenuBarWorksFromTheKeyboard) {
  // Reload is never opened with a mnemonic here: it has an accelerator as well and is there for
  // the key press at the end, when its menu is closed. Each item has a channel of its own, so the
  // `kind` of a report tells which item was activated.
  auto app = open(R"(
    (async () => {
      const [rid] = await menu('new', {kind: 'Menu', handler: channel('menu'), options: {items: [
        {id: 'file', text: '_File', items: [
          {id: 'open', text: '_Open', handler: channel('open')},
          {id: 'reload', text: '_Reload', accelerator: '<Primary>r', handler: channel('reload')},
        ]},
        {id: 'view', text: '_View', items: [{id: 'zoom', text: '_Zoom', handler: channel('zoom')}]},
      ]}});
      await menu('set_as_window_menu', {rid});
      await barShown();
      report({kind: 'ready'});
    })().catch((e) => report({kind: 'ready', error: String(e)}));
  )");
  json ready = server.wait_for("ready");
  ASSERT_FALSE(ready.contains("error")) << ready.dump();
  focus(*app, "Corvel Test");
  // The item's mnemonic is pressed once its menu is open: a key before that goes to the window.
  auto open_menu = [&](const std::string& keys, const std::string& item) {
    x11::xdotool("key " + keys);
    // The name to look for has no underscore: `_Open` is found as `Open`. A failed ASSERT ends
    // this lambda only, and the test goes on to press the mnemonic.
    auto shown = corvel_test::atspi(app->pid(), {"showing", "menu item", item});
    ASSERT_EQ(shown.status, 0) << shown.output;
  };
  // A Wayland menu takes the keyboard once the compositor has placed it, which nothing a client
  // sees tells, so the mnemonics are pressed on X11 only; the accelerator works in both.
  if (!corvel_test::wayland_lane()) {
    open_menu("alt+f", "Open");
    x11::xdotool("key o");
    EXPECT_EQ(server.wait_for("open")["id"], "open");
    open_menu("alt+v", "Zoom");
    x11::xdotool("key z");
    EXPECT_EQ(server.wait_for("zoom")["id"], "zoom");
  }
  // On Linux `<Primary>` is the Control key. Reload sits in the File menu, which is closed at this
  // point, so the key has to work from the window and not through an open menu.
  x11::xdotool("key ctrl+r");
  EXPECT_EQ(server.wait_for("reload")["id"], "reload");
  app->terminate();
  app->wait();
}

// The menu toolkit's standard texts and the default menu's come from the engine's catalogues.
TEST_F(Menus, StandardTextsSpeakTheUsersLanguage) {
  // The expected texts of one language, as JSON arrays that can be compared directly with what the
  // page reports. They keep the order of the items in the menu, and the empty string among the
  // editing texts stands for the separator.
  struct Case {
    const char* language;
    json top;       // Edit, Window, Help
    json editing;   // Undo, Redo, -, Cut, Copy, Paste, Select all
    json about;
  };
  const Case cases[] = {
      {"de", {"_Bearbeiten", "_Fenster", "_Hilfe"},
       {"_R\u00fcckg\u00e4ngig", "_Wiederholen", "", "_Ausschneiden", "_Kopieren", "_Einf\u00fcgen", "_Alles ausw\u00e4hlen"},
       {"_Info zu Corvel Test"}},
      {"fr", {"\u00c9_dition", "Fe_n\u00eatre", "_Aide"},
       {"_Annuler", "_R\u00e9tablir", "", "Co_uper", "_Copier", "C_oller", "_Tout s\u00e9lectionner"},
       {"\u00c0 _propos de Corvel Test"}},
      {"sv", {"_Edit", "_Window", "_Help"}, {"_Undo", "_Redo", "", "Cu_t", "_Copy", "_Paste", "Select _All"},
       {"_About Corvel Test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A new process is started for each language because LANGUAGE is passed in its environment.
    // The script reads the top-level texts and then the children of entries 0 and 2, Edit and
    // Help; the `[cr, , ck]` pattern skips the id.
    auto app = open(R"(
      (async () => {
        const [rid] = await menu('create_default');
        const texts = async (r, k) => {
          const out = [];
          for (const [cr, , ck] of await menu('items', {rid: r, kind: k})) out.push(await menu('text', {rid: cr, kind: ck}));
          return out;
        };
        const top = await menu('items', {rid, kind: 'Menu'});
        report({kind: 'texts', top: await texts(rid, 'Menu'), editing: await texts(top[0][0], 'Submenu'),
                about: await texts(top[2][0], 'Submenu')});
      })().catch((e) => report({kind: 'texts', error: String(e)}));
    )", {{"LANGUAGE", c.language}});
    json r = server.wait_for("texts");
    // There is no separate check for a script error: the report would then have no `top`, which
    // reads as null and fails here, and the printed report shows the error.
    EXPECT_EQ(r["top"], c.top) << r.dump();
    EXPECT_EQ(r["editing"], c.editing) << r.dump();
    EXPECT_EQ(r["about"], c.about) << r.dump();
    app->terminate();
    app->wait();
  }
}

TEST_F(Menus, BadInputIsAnsweredWithItsTextAndCreatesNothing) {
  // `settle` turns a call into an object with `ok` or `error`, so a refused call is recorded and
  // the script goes on. The three items at the top are not wrapped, because nothing after them
  // makes sense if they fail. The refused calls that would add to the menu come before
  // `itemsAfter` is read; the two valid calls at the end show that the same items still accept
  // good values.
  auto app = open(R"(
    (async () => {
      const r = {};
      const [menuRid] = await menu('new', {kind: 'Menu', handler: channel('m')});
      const [itemRid] = await menu('new', {kind: 'MenuItem', options: {text: 'Plain'}, handler: channel('i')});
      const [iconRid] = await menu('new', {kind: 'Icon', options: {text: 'Icon'}, handler: channel('c')});
      r.itemRid = itemRid;
      r.predefinedWithoutItem = await settle(menu('new', {kind: 'Predefined', handler: channel('p')}));
      r.separator = await settle(menu('new', {kind: 'Predefined', options: {item: 'Separator'}, handler: channel('s')}));
      r.textOfMenu = await settle(menu('text', {rid: menuRid, kind: 'Menu'}));
      r.checkOnPlain = await settle(menu('set_checked', {rid: itemRid, checked: true}));
      r.wrongKind = await settle(menu('items', {rid: itemRid, kind: 'Submenu'}));
      r.unknownKind = await settle(menu('new', {kind: 'Nope', handler: channel('n')}));
      r.missingHandler = await settle(menu('new', {kind: 'MenuItem', options: {text: 'x'}}));
      r.badPayload = await settle(menu('append', {rid: menuRid, kind: 'Menu', items: [{text: 'ok'}, {nope: true}]}));
      r.refToMenu = await settle(menu('append', {rid: menuRid, kind: 'Menu', items: [[menuRid, 'Menu']]}));
      r.badAccelerator = await settle(menu('set_accelerator', {rid: itemRid, kind: 'MenuItem', accelerator: 'Bogus+'}));
      r.badIcon = await settle(menu('set_icon', {rid: iconRid, kind: 'Icon', icon: {rgba: [1, 2, 3], width: 2, height: 2}}));
      r.notAnIcon = await settle(menu('set_icon', {rid: iconRid, kind: 'Icon', icon: true}));
      r.pastTheEnd = await settle(menu('insert', {rid: menuRid, kind: 'Menu', position: 5, items: [{text: 'late'}]}));
      r.itemsAfter = await menu('items', {rid: menuRid, kind: 'Menu'});
      r.goodAccelerator = await settle(menu('set_accelerator', {rid: itemRid, kind: 'MenuItem', accelerator: '<Primary>k'}));
      r.nativeIcon = await settle(menu('set_icon', {rid: iconRid, kind: 'Icon', icon: 'Folder'}));
      report({kind: 'results', r});
    })().catch((e) => report({kind: 'results', error: String(e)}));
  )");
  json results = server.wait_for("results");
  ASSERT_FALSE(results.contains("error")) << results.dump();
  json r = results["r"];
  EXPECT_EQ(r["predefinedWithoutItem"]["error"], "the `item` option is required for a `Predefined` menu item");
  // The separator is the counterpart to the refusal above: with `item` given, the same kind is
  // created and answered with its resource id and its menu id.
  EXPECT_TRUE(r["separator"]["ok"][0].is_number());
  EXPECT_TRUE(r["separator"]["ok"][1].is_string());
  EXPECT_EQ(r["textOfMenu"]["error"], "Unexpected menu kind");
  // Resource ids are handed out at run time, so the expected text is put together from the one the
  // script got. The item does exist: asking for it as a check item or as a submenu is answered as
  // if the id were unknown.
  std::string bad_id = "The resource id " + std::to_string(r["itemRid"].get<uint32_t>()) + " is invalid.";
  EXPECT_EQ(r["checkOnPlain"]["error"], bad_id);
  EXPECT_EQ(r["wrongKind"]["error"], bad_id);
  EXPECT_EQ(r["unknownKind"]["error"],
            "invalid args `kind` for command `new`: unknown variant `Nope`, expected one of `Menu`, `MenuItem`, "
            "`Predefined`, `Submenu`, `Check`, `Icon`");
  EXPECT_EQ(r["missingHandler"]["error"], "invalid args `handler` for command `new`: command new missing required key handler");
  // The first payload in that call was valid and the second was not. The call is refused as a
  // whole, so `ok` must not appear in `itemsAfter`.
  EXPECT_EQ(r["badPayload"]["error"],
            "invalid args `items` for command `append`: data did not match any variant of untagged enum "
            "MenuItemPayloadKind");
  EXPECT_EQ(r["refToMenu"]["error"], "Unexpected menu kind");
  EXPECT_EQ(r["notAnIcon"]["error"],
            "invalid args `icon` for command `set_icon`: data did not match any variant of untagged enum Icon");
  // A 2 by 2 picture needs 2 * 2 * 4 = 16 bytes, and the script passes 3. The match is on part of
  // the text only, here and in the next two checks.
  EXPECT_NE(r["badIcon"]["error"].get<std::string>().find("RGBA buffer has 3 bytes"), std::string::npos);
  EXPECT_NE(r["badAccelerator"]["error"].get<std::string>().find("menu error: invalid accelerator"), std::string::npos);
  // The menu is still empty at this point, so position 0 would be the end and 5 is well past it.
  EXPECT_NE(r["pastTheEnd"]["error"].get<std::string>().find("menu error: position 5 is past the end"),
            std::string::npos);
  EXPECT_EQ(r["itemsAfter"], json::array()) << "nothing of a refused call stays in the menu";
  EXPECT_TRUE(r["goodAccelerator"]["ok"].is_null());
  EXPECT_TRUE(r["nativeIcon"]["ok"].is_null());
  app->terminate();
  app->wait();
}

}  // namespace
