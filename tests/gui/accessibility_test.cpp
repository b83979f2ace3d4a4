// What a screen reader finds in the running programs through AT-SPI: the application by its
// product's name, its window, the page's heading and buttons, and the items of a menu bar.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::atspi;
using corvel_test::TempDir;

TEST(Accessibility, TheProductIsAnnouncedByItsNameWithItsWindowHeadingAndRetryButton) {
  TempDir data_home;
  // Nothing listens on its sign-in address: the product shows its own unreachable page.
  AppProcess app(NUVEL_UNREACHABLE_BINARY, {{"XDG_DATA_HOME", data_home.str()}, {"LANGUAGE", "en"}});
  auto found = atspi(app.pid(), {"find", "frame", "Nuvel Auth", "heading", "Cannot reach the sign-in page",
                                 "push button", "Retry"});
  EXPECT_EQ(found.status, 0) << found.output;
  auto name = atspi(app.pid(), {"name"});
  EXPECT_EQ(name.status, 0) << name.output;
  EXPECT_EQ(name.output, "Nuvel Auth\n");
  corvel_test::close_window(app.pid(), "Nuvel Auth");
  EXPECT_EQ(app.wait(), 0) << app.err();
}

TEST(Accessibility, AMenuBarsItemsAreThereByRoleAndName) {
  corvel_test::LoopbackServer server;
  TempDir data;
  server.page("/", corvel_test::test_page(R"(
    const I = window.__CORVEL_INTERNALS__;
    const menu = (command, args = {}) => I.invoke('plugin:menu|' + command, args);
    const handler = () => '__CHANNEL__:' + I.transformCallback(() => {});
    (async () => {
      const [rid] = await menu('new', {kind: 'Menu', handler: handler(), options: {items: [
        {id: 'file', text: '_File', items: [{id: 'open', text: '_Open', handler: handler()}]},
        {id: 'plain', text: 'Plain', handler: handler()},
      ]}});
      await menu('set_as_window_menu', {rid});
      report({kind: 'ready'});
    })().catch((e) => report({kind: 'ready', error: String(e)}));
  )", "<h1>Menus</h1>", "Accessible"));
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()}});
  nlohmann::json ready = server.wait_for("ready");
  ASSERT_FALSE(ready.contains("error")) << ready.dump();
  // The test application is named by its product name too; its window by its title.
  auto found = atspi(app.pid(), {"find", "frame", "Corvel Test", "menu bar", "", "menu", "File", "menu item", "Open",
                                 "menu item", "Plain", "heading", "Menus"});
  EXPECT_EQ(found.status, 0) << found.output;
  app.terminate();
  app.wait();
}

}  // namespace
