// The webview command set from real page scripts of the test application: webview windows made
// by scripts, listing and closing them, zoom, bounds, reparenting and browsing data.
#include <gtest/gtest.h>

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

// `open` puts this text in front of the script it is given, so both share one scope: a script that
// declares its own top-level `I` or `call` does not parse. `call` passes the promise through
// `settle`, so a refused command comes back as an object with `error` instead of a rejection that
// would end the script before it reports. `settle` and `report` are not declared here; the page
// made by `test_page` has to provide them.
constexpr const char* kHelpers = R"(
  const I = window.__CORVEL_INTERNALS__;
  const call = (cmd, args) => settle(I.invoke('plugin:webview|' + cmd, args));
)";

// GoogleTest builds a new fixture for every test, so the tests share neither pages nor browsing
// data. The process lives in a local variable of the test body and is therefore gone before the
// server and the data directory are destroyed.
class WebviewCommands : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;

  // The page is registered before the process starts, because the application loads that address
  // as soon as it runs. Pages that a script opens or navigates to later, such as `/second`, have
  // to be registered by the test before this call for the same reason. The result has to be kept,
  // since it owns the running process.
  std::unique_ptr<AppProcess> open(const std::string& script) {
    server.page("/", corvel_test::test_page(std::string(kHelpers) + script));
    return std::make_unique<AppProcess>(
        CORVEL_TEST_APP_BINARY,
        std::map<std::string, std::string>{{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()}});
  }
};

// Two pages work together here. The main page subscribes to `second-ran`, then creates the second
// window; that window's page reports what it could fetch and who it is, then emits the event; the
// event makes the main page close it and report again. The test follows this through three
// reports: `created`, `second` and `closed`.
TEST_F(WebviewCommands, AScriptMadeWindowRunsTheBridgeAndIsListedUntilClosed) {
  // The second window's page fetches an embedded page through the shared data directory's context.
  server.page("/second", corvel_test::test_page(R"(
    fetch('corvel://localhost/index.html').then((r) => r.text()).then((t) => ({ok: t.length > 0}),
        (e) => ({error: String(e)})).then(async (asset) => {
      const labels = await window.__CORVEL_INTERNALS__.invoke('plugin:test|labels', {});
      await report({kind: 'second', asset, labels});
      await window.__CORVEL_INTERNALS__.invoke('plugin:event|emit', {event: 'second-ran'});
    });
  )"));
  // The raw string is cut in two so that the server's address can be put into the script. The
  // event callback looks up `closeSecond` when it runs, not when it is registered, which is why
  // the function may be assigned further down, after the async block has started.
  auto app = open(R"(
    (async () => {
      // Closes the second window once its page has run; listening before it exists.
      const seen = I.transformCallback(() => closeSecond());
      await I.invoke('plugin:event|listen', {event: 'second-ran', target: {kind: 'Any'}, handler: seen});
      const created = await call('create_webview_window', {options: {label: 'second', url: ')" +
                  server.url("/second") + R"(', title: 'Second'}});
      const again = await call('create_webview_window', {options: {label: 'second', url: 'index.html'}});
      const bad = await call('create_webview_window', {options: {label: 'third', width: 'wide'}});
      const unknown = await call('create_webview_window', {options: {label: 'third', colour: 1}});
      report({kind: 'created', created, again, bad, unknown, all: await call('get_all_webviews', {})});
    })();
    window.closeSecond = async () => report({kind: 'closed',
        close: await call('webview_close', {label: 'second'}),
        closeUnknown: await call('webview_close', {label: 'nobody'}),
        all: await call('get_all_webviews', {})});
  )");
  json created = server.wait_for("created");
  EXPECT_EQ(created["created"], (json{{"ok", nullptr}}));
  // The second attempt asks for a different url, so the label alone decides the refusal.
  EXPECT_EQ(created["again"]["error"], "a webview with label `second` already exists");
  // Just the start is compared: it names the argument and the command, and what follows is the
  // parser's own description of the text given for `width`.
  EXPECT_TRUE(created["bad"]["error"].get<std::string>().starts_with("invalid args `options` for command "
                                                                      "`create_webview_window`: "))
      << created["bad"];
  EXPECT_NE(created["unknown"]["error"].get<std::string>().find("unknown field `colour`"), std::string::npos)
      << created["unknown"];
  // Neither `bad` nor `unknown` left a trace: both asked for the label `third`, and it is not
  // listed. The comparison covers the order of the array, main before second.
  EXPECT_EQ(created["all"]["ok"], (json{{{"window_label", "main"}, {"label", "main"}},
                                        {{"window_label", "second"}, {"label", "second"}}}));
  // Exactly the keys, in this order.
  EXPECT_EQ(created["all"]["ok"][0].dump(), R"({"label":"main","window_label":"main"})");
  // The fetch of the `corvel:` address ran in a page served by the loopback server. Its outcome is
  // reduced to whether the text had any length, so a change to the embedded page does not break
  // this.
  json second = server.wait_for("second");
  EXPECT_EQ(second["asset"], (json{{"ok", true}}));
  // The page passes no label, so this answer is worked out from where the call came from. Had the
  // new window been wired to the first one's bridge, it would say `main`.
  EXPECT_EQ(second["labels"], (json{{"webview", "second"}, {"window", "second"}}));
  json closed = server.wait_for("closed");
  EXPECT_EQ(closed["close"], (json{{"ok", nullptr}}));
  // An unknown label is an error and not a silent success, so a caller can tell a finished close
  // from one that had no target.
  EXPECT_EQ(closed["closeUnknown"]["error"], "webview not found");
  EXPECT_EQ(closed["all"]["ok"], (json{{{"window_label", "main"}, {"label", "main"}}}));
  app->terminate();
}

// The calls are awaited in turn while the object literal is being built, so one report carries the
// ten answers and a refusal does not keep the later calls from running.
TEST_F(WebviewCommands, AddressingBadArgumentsAndRefusals) {
  auto app = open(R"(
    (async () => {
      report({kind: 'refusals',
        unstable: await call('create_webview', {label: 'x', url: 'index.html'}),
        devtools: await call('internal_toggle_devtools', {}),
        zoomMissing: await call('set_webview_zoom', {}),
        zoomUnknown: await call('set_webview_zoom', {label: 'nobody', value: 2}),
        reparent: await call('reparent', {window: 'main'}),
        reparentUnknown: await call('reparent', {window: 'nowhere'}),
        sizeBad: await call('set_webview_size', {value: {Physical: {width: 1.5, height: 2}}}),
        show: await call('webview_show', {label: ''}),
        color: await call('set_webview_background_color', {value: '#ff000080'}),
        colorNull: await call('set_webview_background_color', {value: null}),
      });
    })();
  )");
  json r = server.wait_for("refusals");
  // Here the wording is left open; the test asks merely that the command is refused with a text.
  EXPECT_TRUE(r["unstable"]["error"].is_string());
  EXPECT_EQ(r["devtools"]["error"], "Command internal_toggle_devtools not found");
  // The call leaves out `label` as well, yet `value` is what is reported missing: without a label
  // the calling webview is meant. The next case gives a good value with an unknown label, and so
  // gets as far as the lookup.
  EXPECT_EQ(r["zoomMissing"]["error"],
            "invalid args `value` for command `set_webview_zoom`: command set_webview_zoom missing required key value");
  EXPECT_EQ(r["zoomUnknown"]["error"], "webview not found");
  // The two reparent cases fix the order of the checks. The target window is looked up first, so
  // `nowhere` gets its own error, and an existing target such as `main` reaches the refusal that
  // applies to this kind of webview.
  EXPECT_EQ(r["reparent"]["error"], "cannot reparent when using a WebviewWindow");
  EXPECT_EQ(r["reparentUnknown"]["error"], "window not found");
  // A physical size is counted in whole pixels, so a width of 1.5 is turned down while the
  // argument is read, before a size is applied.
  EXPECT_TRUE(r["sizeBad"]["error"].get<std::string>().starts_with("invalid args `value` for command `set_webview_size`"))
      << r["sizeBad"];
  // The empty label is accepted, where `nobody` above was not found. The two colour cases after it
  // show that eight hex digits, with alpha, and null are both valid values.
  EXPECT_EQ(r["show"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["color"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["colorNull"], (json{{"ok", nullptr}}));
  app->terminate();
}

// The hand-written requests need the key that the bridge sends along with its own. The replaced
// `window.fetch` picks it out of the first `ipc:` request, so it has to be installed before the
// opening `get_all_webviews` call, and that call has to finish before the first text is sent.
// `viaScheme` uses `realFetch` directly and files whatever body it receives under `error`, so an
// unexpected success shows up as a text that does not match.
TEST_F(WebviewCommands, WindowOptionsAreReadAsTheScriptWroteThem) {
  // Texts a script object cannot hold: a key given twice, and faults whose order in the text
  // differs from the keys' sorted order. Both transports, and no window is made.
  auto app = open(R"(
    let invokeKey = null;
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      if (String(url).startsWith('ipc:')) invokeKey = new Headers(init.headers).get('Corvel-Invoke-Key') || invokeKey;
      return realFetch(url, init);
    };
    const command = 'plugin:webview|create_webview_window';
    const viaScheme = async (options) => {
      const response = await realFetch('ipc://localhost/' + encodeURIComponent(command), {method: 'POST',
        body: '{"options":' + options + '}',
        headers: {'Content-Type': 'application/json', 'Corvel-Callback': '1', 'Corvel-Error': '2',
                  'Corvel-Invoke-Key': invokeKey}});
      return {error: JSON.parse(await response.text())};
    };
    const viaMessage = (options) => new Promise((resolve) => {
      const callback = I.transformCallback((v) => resolve({ok: v}), true);
      const error = I.transformCallback((e) => resolve({error: e}), true);
      window.ipc.postMessage('{"cmd":"' + command + '","callback":' + callback + ',"error":' + error +
          ',"options":{},"__CORVEL_INVOKE_KEY__":"' + invokeKey + '","payload":{"options":' + options + '}}');
    });
    const texts = {
      repeated: '{"label":"dup","title":"a","title":"b"}',
      twoBad: '{"label":"bad","width":"wide","height":"tall"}',
      unknownFirst: '{"zzz":1,"alwaysOnTop":"yes"}',
    };
    (async () => {
      await call('get_all_webviews', {});  // learns the key
      const scheme = {}, message = {};
      for (const [name, text] of Object.entries(texts)) {
        scheme[name] = await viaScheme(text);
        message[name] = await viaMessage(text);
      }
      report({kind: 'options', scheme, message, all: await call('get_all_webviews', {})});
    })();
  )");
  json r = server.wait_for("options");
  const std::string prefix = "invalid args `options` for command `create_webview_window`: ";
  // Both ways into the application have to give the same words for the same text, so one set of
  // expectations serves the two.
  for (const char* transport : {"scheme", "message"}) {
    SCOPED_TRACE(transport);
    // Parsing the text into a script object first would keep just the second title, and the
    // repetition could not be noticed any more.
    EXPECT_EQ(r[transport]["repeated"]["error"], prefix + "duplicate field `title`");
    // The text has `width` before `height`, while sorted keys would put `height` first and
    // complain about "tall". Getting "wide" shows that the fields are read in the order they were
    // written.
    EXPECT_EQ(r[transport]["twoBad"]["error"], prefix + "invalid type: string \"wide\", expected a number") << r;
    // The same point with an unknown key: `zzz` sorts after `alwaysOnTop` but stands before it in
    // the text, so it has to be the first fault found.
    EXPECT_TRUE(r[transport]["unknownFirst"]["error"].get<std::string>().starts_with(prefix + "unknown field `zzz`"))
        << r;
  }
  EXPECT_EQ(r["all"]["ok"], (json{{{"window_label", "main"}, {"label", "main"}}}));
  app->terminate();
}

// `times` starts its four calls without waiting between them and collects the answers with
// `Promise.all`. The webview batch is finished before the window batch begins, so the calls
// compete within a batch and not across the two.
TEST_F(WebviewCommands, CreationsOfOneLabelAtOnceMakeOneWindow) {
  // Creation runs on worker threads: calls sent together race for the label.
  auto app = open(R"(
    const times = (n, f) => Promise.all(Array.from({length: n}, f));
    (async () => {
      const webviews = await times(4, () => call('create_webview_window', {options: {label: 'twin', url: 'index.html'}}));
      const windows = await times(4, () => settle(I.invoke('plugin:window|create', {options: {label: 'solo'}})));
      report({kind: 'twins', webviews, windows, all: await call('get_all_webviews', {}),
              labels: await settle(I.invoke('plugin:window|get_all_windows', {}))});
    })();
  )");
  json r = server.wait_for("twins");
  // Which of the four calls wins is not fixed, so the results are counted and not compared by
  // position.
  for (auto [name, refusal] : {std::pair{"webviews", "a webview with label `twin` already exists"},
                               std::pair{"windows", "a window with label `solo` already exists"}}) {
    SCOPED_TRACE(name);
    int made = 0, refused = 0;
    for (const json& result : r[name]) {
      if (result.contains("ok")) ++made;
      // `value` gives an empty string for a result without `error`, so a success is not counted as
      // a refusal. It returns a `std::string`, which makes this a comparison of contents and not
      // of pointers.
      if (result.value("error", "") == refusal) ++refused;
    }
    // One made and three refused add up to the four calls, so a fifth kind of outcome, such as
    // another error text, fails the test too.
    EXPECT_EQ(made, 1) << r;
    EXPECT_EQ(refused, 3) << r;
  }
  // `solo` is absent because `plugin:window|create` makes a window without a webview; it appears
  // in the list of windows below.
  EXPECT_EQ(r["all"]["ok"], (json{{{"window_label", "main"}, {"label", "main"}},
                                  {{"window_label", "twin"}, {"label", "twin"}}}));
  // `twin` was made before `solo` but is listed after it, so the labels come sorted and not in
  // order of creation.
  EXPECT_EQ(r["labels"]["ok"], (json{"main", "solo", "twin"})) << r;
  app->terminate();
}

// The command's answer does not mean that the page has been laid out again, so the script looks at
// its width after every two animation frames until it changes. The zoom call is a plain `invoke`:
// a refusal would reject, and no report would be sent.
TEST_F(WebviewCommands, ZoomChangesWhatThePageMeasures) {
  auto app = open(R"(
    const width = () => window.innerWidth;
    const settled = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    (async () => {
      await settled();
      const before = width();
      await I.invoke('plugin:webview|set_webview_zoom', {value: 2});
      while (width() === before) await settled();
      report({kind: 'zoom', before, after: width()});
    })();
  )");
  // The tolerance of 1.0 allows for rounding to whole pixels: a page 801 wide should measure
  // 400.5, and both 400 and 401 pass.
  json r = server.wait_for("zoom");
  // Twice the zoom: the same window holds half as many CSS pixels.
  EXPECT_NEAR(r["after"].get<double>(), r["before"].get<double>() / 2, 1.0) << r;
  app->terminate();
}

// The width is measured before `zoom-ready` is reported, and the key is pressed after that report
// has arrived. In the other order the zoom could come before the first measurement, and the page
// would wait for a change that had already happened.
TEST_F(WebviewCommands, ControlPlusFromTheKeyboardZoomsAWindowWithZoomHotkeys) {
  server.page("/zoom", corvel_test::test_page(R"(
    const settled = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    (async () => {
      await settled();
      const before = window.innerWidth;
      await report({kind: 'zoom-ready'});
      while (window.innerWidth === before) await settled();
      report({kind: 'zoomed', before, after: window.innerWidth, ratio: window.devicePixelRatio});
    })();
  )"));
  auto app = open(R"(
    call('create_webview_window', {options: {label: 'zoomed', title: 'Zoomed', url: ')" + server.url("/zoom") +
                  R"(', zoomHotkeysEnabled: true}});
  )");
  if (corvel_test::wayland_lane()) {
    // The compositor gives the keyboard to the window that opened last; its keys come from the
    // X server it runs in.
    ASSERT_EQ(corvel_test::atspi(app->pid(), {"find", "frame", "Zoomed"}).status, 0);
    server.wait_for("zoom-ready");
  } else {
    // The window is found by its title, which is why the script gives it one that differs from its
    // label in case.
    const unsigned long window = corvel_test::x11::wait_for_window("Zoomed").id;
    server.wait_for("zoom-ready");
    corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(window));
  }
  // No window is named, so the key goes to whichever window has the keyboard. That is why the X11
  // branch activates the window with `--sync` first, which waits until it is active.
  corvel_test::x11::xdotool("key ctrl+plus");
  // For example, a page 960 wide should measure 800. The pixel ratio plays no part in the check;
  // it is there to be printed with the report on a failure.
  json r = server.wait_for("zoomed");
  // One step up: 1.2 times the zoom, so the same window holds fewer CSS pixels.
  EXPECT_NEAR(r["after"].get<double>(), r["before"].get<double>() / 1.2, 1.0) << r;
  app->terminate();
}

// The setters name no webview and act on the calling one; reading the position with the label
// `main` shows that this is the same webview. The page reports once its own width is 300, so a
// size that is stored but not applied produces no report at all.
TEST_F(WebviewCommands, BoundsSetOnAWebviewAreReadBackAndMeasuredByItsPage) {
  auto app = open(R"(
    const settled = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    (async () => {
      const size = await call('set_webview_size', {value: {Logical: {width: 300, height: 200}}});
      const position = await call('set_webview_position', {value: {Logical: {x: 10, y: 20}}});
      while (window.innerWidth !== 300) await settled();
      report({kind: 'bounds', size, position, readSize: await call('webview_size', {}),
              readPosition: await call('webview_position', {label: 'main'}),
              measured: [window.innerWidth, window.innerHeight]});
    })();
  )");
  json r = server.wait_for("bounds");
  EXPECT_EQ(r["size"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["position"], (json{{"ok", nullptr}}));
  EXPECT_EQ(r["readSize"]["ok"], (json{{"width", 300}, {"height", 200}}));
  EXPECT_EQ(r["readPosition"]["ok"], (json{{"x", 10}, {"y", 20}}));
  EXPECT_EQ(r["measured"], (json{300, 200}));
  app->terminate();
}

TEST_F(WebviewCommands, ClearingBrowsingDataRemovesCookiesAndStorage) {
  // A fresh document of the same origin shows what the data store still holds. The data is
  // removed in the background after the command answers, so the page looks again until it is.
  server.page("/after", corvel_test::test_page(R"(
    if (document.cookie.includes('session=1') || localStorage.getItem('k') !== null) {
      setTimeout(() => location.reload(), 50);
    } else {
      report({kind: 'after', cookie: document.cookie, item: localStorage.getItem('k')});
    }
  )"));
  // The path `/after` stays on the same origin, so the next page would see the cookie and the
  // stored item if they were still there. The cookie gets a lifetime of an hour so that it is a
  // stored one and does not merely belong to the session.
  auto app = open(R"(
    (async () => {
      document.cookie = 'session=1; max-age=3600';
      localStorage.setItem('k', 'v');
      const before = {cookie: document.cookie, item: localStorage.getItem('k')};
      const cleared = await call('clear_all_browsing_data', {});
      // Sent before leaving the page, which would cancel the report.
      await report({kind: 'cleared', before, cleared});
      location.href = '/after';
    })();
  )");
  json r = server.wait_for("cleared");
  // Without this check the test could pass on a page where neither the cookie nor the item had
  // been stored in the first place.
  EXPECT_EQ(r["before"], (json{{"cookie", "session=1"}, {"item", "v"}}));
  EXPECT_EQ(r["cleared"], (json{{"ok", nullptr}}));
  // The `/after` page reports from the branch where both are gone, so data that stays behind leads
  // to reloads and a missing report, not to a wrong value here.
  EXPECT_EQ(server.wait_for("after"), (json{{"kind", "after"}, {"cookie", ""}, {"item", nullptr}}));
  app->terminate();
}

}  // namespace
