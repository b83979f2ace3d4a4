// Window events reaching page listeners through the event bus, in the test application.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/patience.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

// Goes in front of each page script here. `listen` settles to the listener's id, which `unlisten`
// takes back as `eventId`. A page awaits it before reporting that it is ready, so an event the
// test causes after that report finds the listener in place.
constexpr const char* kListen = R"(
  const I = window.__CORVEL_INTERNALS__;
  const listen = (event, target, fn) =>
      I.invoke('plugin:event|listen', {event, target, handler: I.transformCallback(fn)});
)";

// Members are destroyed in reverse order, and the `app` of each test is a local of the test body,
// so the process handle goes before the data directory and the server that the process uses.
class Events : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  std::unique_ptr<AppProcess> open(const std::string& windows_json = "") {
    std::map<std::string, std::string> env{{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()}};
    // Left unset, the application opens its default window, the one the tests address as `main`. A
    // JSON list instead gives the label, title and URL of each window wanted.
    if (!windows_json.empty()) env["CORVEL_TEST_WINDOWS"] = windows_json;
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }
};

TEST_F(Events, ResizeReachesAnyButNotAnyLabelWhichStillGetsEmitToWindow) {
  CORVEL_SKIP_ON_WAYLAND("resizes the window from outside, as only an X11 client may");
  // Registration order carries the proof. The AnyLabel resize listener is in place before the Any
  // one, and `custom` is emitted only once the Any listener has heard a 600-wide resize, so a
  // `labelResizes` of 0 means passed over, not asked too early. The width test drops events from
  // the window's first sizing.
  server.page("/", corvel_test::test_page(std::string(kListen) + R"(
    let labelResizes = 0;
    (async () => {
      await listen('corvel://resize', {kind: 'AnyLabel', label: 'main'}, () => { labelResizes++; });
      await listen('custom', {kind: 'AnyLabel', label: 'main'}, (e) => {
        report({kind: 'custom', payload: e.payload, labelResizes});
      });
      await listen('corvel://resize', {kind: 'Any'}, async (e) => {
        if (e.payload.width !== 600) return;
        report({kind: 'resize', payload: e.payload, event: e.event});
        await I.invoke('plugin:event|emit_to', {target: {kind: 'Window', label: 'main'}, event: 'custom',
                                                payload: 'hello'});
      });
      report({kind: 'listening'});
    })();
  )", "", "Events"));
  auto app = open();
  server.wait_for("listening");
  // A resize asked for while GTK still settles the first size can be undone: ask until it is seen.
  unsigned long window = x11::wait_for_window("Corvel Test").id;
  // Each try asks for the size again and allows 500 ms for the report; an empty optional means try
  // again.
  nlohmann::json resize = *corvel_test::eventually(
      "the page to hear a resize to 600x700",
      [&] {
        x11::resize(window, 600, 700);
        return server.wait_for("resize", std::chrono::milliseconds(500));
      },
      [](const std::optional<nlohmann::json>& seen) { return seen.has_value(); }, [] {});
  EXPECT_EQ(resize["event"], "corvel://resize");
  EXPECT_EQ(resize["payload"], (nlohmann::json{{"width", 600}, {"height", 700}}));
  nlohmann::json custom = server.wait_for("custom");
  EXPECT_EQ(custom["payload"], "hello");
  EXPECT_EQ(custom["labelResizes"], 0);
  app->terminate();
}

TEST_F(Events, AListenedCloseRequestKeepsTheWindowOpenUntilTheListenerIsRemoved) {
  // The handler unlistens before it reports, so once the test has read `close-requested` the
  // listener is gone and the second close meets nothing that would hold the window.
  server.page("/", corvel_test::test_page(std::string(kListen) + R"(
    (async () => {
      const id = await listen('corvel://close-requested', {kind: 'Window', label: 'main'}, async (e) => {
        await I.invoke('plugin:event|unlisten', {event: 'corvel://close-requested', eventId: id});
        report({kind: 'close-requested', event: e.event, payload: e.payload});
      });
      report({kind: 'listening'});
    })();
  )"));
  auto app = open();
  server.wait_for("listening");
  corvel_test::close_window(app->pid(), "Corvel Test");
  nlohmann::json closing = server.wait_for("close-requested");
  EXPECT_EQ(closing["event"], "corvel://close-requested");
  EXPECT_TRUE(closing["payload"].is_null());
  // Wayland gives a client no way to look up another's windows, so there the frame is sought in
  // the accessibility tree, where status 0 means it was found.
  if (corvel_test::wayland_lane()) {
    EXPECT_EQ(corvel_test::atspi(app->pid(), {"find", "frame", "Corvel Test"}).status, 0);
  } else {
    EXPECT_TRUE(x11::find_window("Corvel Test").has_value());
  }
  corvel_test::close_window(app->pid(), "Corvel Test");
  EXPECT_EQ(app->wait(), 0) << app->err();
}

TEST_F(Events, ListenersOfADocumentGoWithItSoAReloadedPageCannotBlockClose) {
  CORVEL_SKIP_ON_WAYLAND("resizes the window from outside, as only an X11 client may");
  // The first document listens for close requests, then reloads; the next one listens for
  // resizes only.
  server.page("/", corvel_test::test_page(std::string(kListen) + R"(
    (async () => {
      if (sessionStorage.getItem('reloaded')) {
        await listen('corvel://resize', {kind: 'Any'}, (e) => report({kind: 'resize', payload: e.payload}));
        report({kind: 'reloaded'});
        return;
      }
      await listen('corvel://close-requested', {kind: 'Window', label: 'main'}, () => {});
      sessionStorage.setItem('reloaded', '1');
      location.reload();
    })();
  )"));
  auto app = open();
  // Sent by the second document alone, after its resize listener is registered. `sessionStorage`
  // outlives a reload in the same view, which is how the script tells its second run from its
  // first.
  server.wait_for("reloaded");
  unsigned long window = x11::wait_for_window("Corvel Test").id;
  x11::request_close(window);
  // A resize requested after the close is heard only if the window stayed open.
  std::optional<nlohmann::json> resized = corvel_test::eventually(
      "the app to end after the close request, or a resize heard after it",
      [&] {
        x11::resize(window, 600, 700);
        return server.wait_for("resize", std::chrono::milliseconds(100));
      },
      [&](const std::optional<nlohmann::json>& heard) { return heard.has_value() || !app->running(); }, [] {});
  // Checked before `wait()`, which would otherwise wait on an application whose window is still
  // open and which nothing more asks to close.
  ASSERT_FALSE(resized) << "the window stayed open: " << resized->dump();
  EXPECT_EQ(app->wait(), 0) << app->err();
}

TEST_F(Events, TwoWebviewsEachReceiveOneDeliveryForTheirOwnListener) {
  // "two" answers "one"'s roll call once it listens; then "one" emits the ping everybody awaits.
  server.page("/", corvel_test::test_page(std::string(kListen) + R"(
    const me = I.metadata.currentWebview.label;
    const emit = (event, payload) => I.invoke('plugin:event|emit', {event, payload});
    (async () => {
      let count = 0;
      const id = await listen('ping', {kind: 'Any'}, (e) => {
        count++;
        report({kind: 'ping-' + me, own: e.id === id, payload: e.payload, count});
      });
      if (me === 'two') {
        await listen('roll-call', {kind: 'Any'}, () => emit('here', null));
      } else {
        let started = false;
        await listen('here', {kind: 'Any'}, async () => {
          if (started) return;
          started = true;
          await emit('nobody-listens', 0);
          await emit('ping', 42);
        });
        const call = setInterval(() => started ? clearInterval(call) : emit('roll-call', null), 100);
      }
    })();
  )"));
  // Both windows load the same page, which takes its part from its label. `one` repeats the roll
  // call every 100 ms because `two` may not listen yet; `started` lets only the first `here`
  // through, so several answers still lead to a single `ping`.
  auto app = open(R"([{"label": "one", "title": "one", "url": ")" + server.url("/") + R"("},
                      {"label": "two", "title": "two", "url": ")" + server.url("/") + R"("}])");
  // The two reports may come in either order.
  std::map<std::string, nlohmann::json> pings;
  // Reports of other kinds are passed over. A second delivery read before the loop ends replaces
  // the first under its key, and its `count` of 2 then fails the check below.
  while (pings.size() < 2) {
    nlohmann::json report = server.next_report();
    std::string kind = report.value("kind", "");
    if (kind == "ping-one" || kind == "ping-two") pings[kind] = report;
  }
  for (auto& [kind, ping] : pings) {
    EXPECT_EQ(ping["own"], true) << kind;
    EXPECT_EQ(ping["payload"], 42) << kind;
    EXPECT_EQ(ping["count"], 1) << kind;
  }
  app->terminate();
}

}  // namespace
