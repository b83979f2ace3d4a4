// An application's navigation policy over real pages of the test application: what it is asked,
// related windows it creates for pop-ups, and requests it refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"
#include "tests/support/patience.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

// A control at a fixed spot of the page; `click` hits its middle.
std::string control(const std::string& tag, int top, const std::string& attributes, const std::string& text) {
  // Builds the markup by plain joining, with no escaping, so `attributes` and `text` must already
  // be valid HTML. The box spans x from 20 to 320 and is 60 pixels high; controls on the same page
  // need tops at least 60 apart, or they overlap and a click may hit the wrong one.
  return "<" + tag + " " + attributes + " style='position:fixed;left:20px;top:" + std::to_string(top) +
         "px;width:300px;height:60px;display:block'>" + text + "</" + tag + ">";
}

// Runs the application in its navigation-policy scenario, where it writes each request the policy
// is asked about to its output. The tests make the requests with real clicks and compare those
// lines with what the pages report. Pages have to be registered with the server before open() is
// called.
class NavigationPolicy : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  std::unique_ptr<AppProcess> open() {
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY,
                                        std::map<std::string, std::string>{{"CORVEL_TEST_URL", server.url("/")},
                                                                           {"CORVEL_TEST_SCENARIO", "navigation-policy"},
                                                                           {"XDG_DATA_HOME", data.str()}});
  }

  // The middle of a control lies at x = 20 + 300 / 2 = 170 and y = top + 60 / 2, so for top = 20
  // the click goes to (170, 50). These numbers must change together with the style in control().
  static void click(const x11::WindowInfo& window, int top) {
    x11::xdotool("mousemove --window " + std::to_string(window.id) + " 170 " + std::to_string(top + 30) +
                 " sleep 0.1 click 1");
  }

  // Ends the application the way a user does, by closing its main window, and returns its exit
  // status. The tests read the output after this, when nothing more can be added to it.
  int close_and_wait(AppProcess& app) {
    x11::request_close(x11::wait_for_window("Corvel Test").id);
    return app.wait();
  }
};

std::string main_page(const std::string& body) {
  // `doc` is drawn anew whenever the document is loaded, so two reports with the same value come
  // from the same document. `loaded` waits for two animation frames after the load event, to give
  // the page time to be drawn before a click is aimed at it.
  return corvel_test::test_page(R"(
    const doc = String(Math.random());
    addEventListener('message', (e) => report({kind: 'message', data: e.data, origin: e.origin}));
    addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(
        () => report({kind: 'loaded', doc}))));
  )", body + control("button", 400, "onclick=\"report({kind: 'where', href: location.href, doc})\"", "Where"));
}

TEST_F(NavigationPolicy, ARelatedWindowTalksToItsOpenerAndLeavesTheRegistriesWhenItsPageClosesIt) {
  server.page("/", main_page(control("button", 20, "onclick=\"window.open('/related')\"", "Open")));
  server.page("/related", corvel_test::test_page(R"(
    addEventListener('load', () => {
      window.opener.postMessage({hello: 'opener'}, '*');
      window.close();
    });
  )", "", "Related"));
  auto app = open();
  server.wait_for("loaded");
  click(x11::wait_for_window("Corvel Test"), 20);
  nlohmann::json message = server.wait_for("message");
  EXPECT_EQ(message["origin"], server.origin());
  EXPECT_EQ(message["data"]["hello"], "opener");
  // The pop-up must be gone before the main window is closed. Otherwise its removal could come
  // from the application shutting down and not from the page's own window.close().
  ASSERT_TRUE(app->wait_for_out("after destroy of main-popup-1: window gone, webview gone")) << app->err();
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  const std::string out = app->out();
  // The click on the button counts as a user gesture, and window.open is not a link, hence
  // `gesture 1 link 0`. In the last test an anchor with a target gives `link 1`.
  EXPECT_NE(out.find("new-window " + server.url("/related") + " from " + server.origin() +
                     " of main gesture 1 link 0 popup 0"),
            std::string::npos)
      << out;
  // The related window's own load is its page's request, asked of the policy as a navigation.
  EXPECT_NE(out.find("navigation " + server.url("/related") + " from "), std::string::npos) << out;
  EXPECT_NE(out.find(" of main-popup-1 gesture "), std::string::npos) << out;
}

// Keeps the invoke key the bridge sends, so that a page can speak the message transport itself.
constexpr const char* kMessageTransport = R"(
  let invokeKey = null;
  const realFetch = window.fetch;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) invokeKey = new Headers(init.headers).get('Corvel-Invoke-Key') || invokeKey;
    return realFetch(url, init);
  };
  const I = window.__CORVEL_INTERNALS__;
  const viaMessage = (cmd, payload) => new Promise((resolve, reject) => {
    const callback = I.transformCallback((v) => resolve(v), true);
    const error = I.transformCallback((e) => reject(e), true);
    window.ipc.postMessage(JSON.stringify({cmd, callback, error, payload, options: {},
                                           __CORVEL_INVOKE_KEY__: invokeKey}));
  });
)";

// WebKit runs a pop-up's page with its opener's scripts and message handlers and does not say
// which page posted a message: while the pop-up lives, messages on that channel are not acted on.
TEST_F(NavigationPolicy, WhileAPopUpLivesTheMessageChannelItSharesWithItsOpenerIsClosed) {
  // The page makes one ordinary call before it reports `loaded`. That call carries the invoke key
  // that the wrapped fetch picks up; without it, viaMessage would post a null key.
  server.page("/", corvel_test::test_page(std::string(kMessageTransport) + R"(
    addEventListener('load', async () => {
      await I.invoke('plugin:test|labels', {});
      report({kind: 'loaded'});
    });
    async function viaMessageNow() {
      report({kind: 'main', labels: await settle(viaMessage('plugin:test|labels', {}))});
    }
  )", control("button", 20, "onclick=\"window.open('/related-hold')\"", "Open") +
            control("button", 100, "onclick='viaMessageNow()'", "Ask")));
  // The pop-up first calls over the scheme, which works and also captures the key, and then posts
  // the same call as a message. It does not close itself, so the test decides when its life ends.
  server.page("/related-hold", corvel_test::test_page(std::string(kMessageTransport) + R"(
    (async () => {
      const viaScheme = await I.invoke('plugin:test|labels', {});
      viaMessage('plugin:test|labels', {}).then((v) => report({kind: 'answered', v}));
      report({kind: 'popup', viaScheme});
    })();
  )", "", "Related hold"));
  auto app = open();
  server.wait_for("loaded");
  x11::WindowInfo main = x11::wait_for_window("Corvel Test");
  click(main, 20);
  EXPECT_EQ(server.wait_for("popup")["viaScheme"]["webview"], "main-popup-1");
  ASSERT_TRUE(app->wait_for_err("dropped a page message")) << app->err();
  x11::request_close(x11::wait_for_window("Related hold").id);
  // The main page may ask only after the pop-up is gone. Asked earlier, its message would be
  // dropped like the pop-up's, and the wait for `main` would get no answer.
  ASSERT_TRUE(app->wait_for_out("after destroy of main-popup-1: window gone, webview gone")) << app->err();
  click(main, 100);
  EXPECT_EQ(server.wait_for("main")["labels"]["ok"]["webview"], "main");
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  server.clear();
}

TEST_F(NavigationPolicy, RefusedRequestsOpenNothingAndTheWindowStays) {
  // The three controls cover three ways to ask: a script opening a window, a link in the same
  // window, and a link that wants a new one. The button reports whether window.open returned
  // something other than null.
  server.page("/", main_page(
                       control("button", 20, "onclick=\"report({kind: 'denied', opened: window.open('/deny') !== null})\"",
                               "Open refused") +
                       control("a", 100, "href='/deny-here'", "Follow refused") +
                       control("a", 180, "target='_blank' href='/deny-there'", "New window refused")));
  // This page exists on the server, so if the refusal did not work the navigation would succeed
  // and replace the main page.
  server.page("/deny-here", corvel_test::test_page("report({kind: 'arrived'});"));
  auto app = open();
  std::string doc = server.wait_for("loaded")["doc"];
  x11::WindowInfo main = x11::wait_for_window("Corvel Test");
  click(main, 20);
  EXPECT_EQ(server.wait_for("denied")["opened"], false);
  click(main, 100);
  click(main, 180);
  ASSERT_TRUE(app->wait_for_out("new-window " + server.url("/deny-there") + " from " + server.origin() +
                                " of main gesture 1 link 1 popup 0"))
      << app->out();
  click(main, 400);
  nlohmann::json where = server.wait_for("where");
  EXPECT_EQ(where["href"], server.url("/"));
  // The address alone would not notice a reload of the same page; the random `doc` would differ
  // after one.
  EXPECT_EQ(where["doc"], doc);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  const std::string out = app->out();
  EXPECT_NE(out.find("navigation " + server.url("/deny-here") + " from " + server.origin() +
                     " of main gesture 1 link 1 popup 0"),
            std::string::npos)
      << out;
  // Related windows get labels such as `main-popup-1`, so no trace of that prefix in the complete
  // output means that none was created.
  EXPECT_EQ(out.find("main-popup"), std::string::npos) << out;
}

}  // namespace
