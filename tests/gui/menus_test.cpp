// Menus built by page scripts of the test application: menu bars, context menus, the default menu,
// the application menu, and item activations reaching scripts through channels.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/app_process.h"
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

class Menus : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  std::unique_ptr<AppProcess> open(const std::string& script, std::map<std::string, std::string> env = {}) {
    server.page("/", corvel_test::test_page(std::string(kMenuScript) + script, "", "Menus"));
    env["CORVEL_TEST_URL"] = server.url("/");
    env["XDG_DATA_HOME"] = data.str();
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }

  std::string shot(const std::string& name) {
    std::string path = ::testing::TempDir() + "menus_" + name + ".png";
    x11::screenshot(path);
    return path;
  }

  static std::string move(unsigned long window, int x, int y) {
    return "mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) + " ";
  }
  static void click_at(int x, int y) {
    x11::xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.2 click 1");
  }
  static void click(unsigned long window, int x, int y) { x11::xdotool(move(window, x, y) + "sleep 0.2 click 1"); }
  // A press and release on an item of a menu bar that is not open yet: GTK opens the bar on a quick
  // click and activates the item only when the button is held a little, as a person does.
  static void hold_click(unsigned long window, int x, int y) {
    x11::xdotool(move(window, x, y) + "sleep 0.2 mousedown 1 sleep 0.7 mouseup 1");
  }
};

// The bar reads: Hello | Silent | More, with More holding Check and Deep.
TEST_F(Menus, AWindowMenuBarDeliversClickedItemsToTheirChannelsOnly) {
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
      const [helloRid] = await menu('new', {kind: 'MenuItem', options: {id: 'hello', text: 'Hello'},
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
  EXPECT_TRUE(ready["previous"].is_null());
  EXPECT_EQ(ready["slot"], (json{{"id", ready["menuId"]}, {"appWide", false}}));
  unsigned long window = x11::wait_for_window("Corvel Test").id;
  std::printf("menu bar: %s\n", shot("bar").c_str());

  hold_click(window, 25, 12);
  json hello = server.wait_for("hello");
  EXPECT_EQ(hello["id"], "hello");
  ASSERT_TRUE(app->wait_for_out("menu event: hello"));
  ASSERT_TRUE(app->wait_for_out("window menu event: main hello"));

  // Heard by the application and the window, but no script asked for it.
  hold_click(window, 76, 12);
  ASSERT_TRUE(app->wait_for_out("window menu event: main silent"));
  hold_click(window, 25, 12);
  hello = server.wait_for("hello");
  EXPECT_EQ(hello["got"], (json{"hello", "hello"}));

  click(window, 127, 12);
  x11::Rect dropdown = x11::wait_for_popup();
  std::printf("submenu: %s\n", shot("submenu").c_str());
  click_at(dropdown.x + 30, dropdown.y + 16);
  json check = server.wait_for("check");
  EXPECT_EQ(check["id"], "check");
  EXPECT_EQ(check["clicked"], true);
  EXPECT_EQ(check["cleared"], false);
  EXPECT_EQ(check["set"], true);
  app->terminate();
  app->wait();
}

}  // namespace
