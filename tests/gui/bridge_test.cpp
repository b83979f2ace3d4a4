// The invoke bridge end to end, from real page scripts of the test application, whose access
// list admits its commands for loopback pages.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/patience.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;

// Serves a script from a loopback page, starts the test application on it, and compares the JSON
// the script reports with what the bridge should have answered. In most cases the test body
// registers the page, starts the app, waits for one report by its kind and checks it. The script
// makes its calls through the page's internals object, and where the capture script is included it
// counts the ipc fetches and can post messages itself. A settled call is reported as an object
// holding either `ok` or `error`, so a refusal is data to compare and does not stop the script.
class Bridge : public ::testing::Test {
 protected:
  // The app is a local of each test body, so it is destroyed before this server and the data
  // directory it was started with.
  LoopbackServer server;
  TempDir data;

  // The address reaches the app through its environment, so the page for `path` is registered on
  // the server before this is called. XDG_DATA_HOME points into the fixture's own directory, which
  // keeps one test's stored data from reaching the next.
  std::unique_ptr<AppProcess> open(const std::string& path) {
    return std::make_unique<AppProcess>(
        CORVEL_TEST_APP_BINARY,
        std::map<std::string, std::string>{{"CORVEL_TEST_URL", server.url(path)}, {"XDG_DATA_HOME", data.str()}});
  }

  // The report of that kind, or nothing once the app has ended without sending it.
  std::optional<nlohmann::json> report_while_running(AppProcess& app, const std::string& kind) {
    // The limit covers the whole loop, not each slice of waiting.
    const auto deadline = corvel_test::Clock::now() + corvel_test::patience();
    while (app.running()) {
      // Waiting in slices of 100 ms lets an app that died be noticed soon after, instead of at the
      // end of a full wait.
      if (auto report = server.wait_for(kind, std::chrono::milliseconds(100))) return report;
      if (corvel_test::Clock::now() >= deadline) corvel_test::give_up("the report `" + kind + "`", "the app still running");
    }
    // A report may have come in between the last slice and the moment the app was seen to have
    // ended; this look without waiting still picks it up.
    return server.wait_for(kind, std::chrono::milliseconds(0));
  }
};

// Keeps the invoke key the bridge sends, so the page can also speak the message transport itself.
constexpr const char* kCaptureKey = R"(
  let invokeKey = null;
  const realFetch = window.fetch;
  let ipcFetches = 0;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) {
      ipcFetches++;
      invokeKey = new Headers(init.headers).get('Corvel-Invoke-Key') || invokeKey;
    }
    return realFetch(url, init);
  };
  const I = window.__CORVEL_INTERNALS__;
  const bytesOf = (v) => Array.from(new Uint8Array(v));
  // One call over the message transport with customProtocolIpcBlocked false.
  const viaMessage = (cmd, payload) => new Promise((resolve, reject) => {
    const callback = I.transformCallback((v) => resolve(v), true);
    const error = I.transformCallback((e) => reject(e), true);
    window.ipc.postMessage(JSON.stringify({cmd, callback, error, payload, options: {},
                                           __CORVEL_INVOKE_KEY__: invokeKey}));
  });
)";

TEST_F(Bridge, AdmittedCommandsResolveAndRejectOverTheSchemeTransport) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      const echo = await settle(I.invoke('plugin:test|echo', {a: 1, m: new Map([['k', 'v']])}));
      const empty = await settle(I.invoke('plugin:test|echo'));
      const failed = await settle(I.invoke('plugin:test|fail', {}));
      const missing = await settle(I.invoke('plugin:test|big', {}));
      const unknown = await settle(I.invoke('plugin:test|nope', {}));
      const raw = await I.invoke('plugin:test|echo', new Uint8Array([1, 2, 250]));
      const bytes = await I.invoke('plugin:test|bytes', {size: 3});
      const big = await I.invoke('plugin:test|big', {size: 20000});
      const labels = await I.invoke('plugin:test|labels', {});
      report({kind: 'scheme', echo, empty, failed, missing, unknown, raw: bytesOf(raw), bytes: bytesOf(bytes),
              bigLength: big.data.length, labels, ipcFetches});
    })();
  )"));
  // The script starts running as soon as the page loads, so the page has to be in place on the
  // server by now.
  auto app = open("/");
  nlohmann::json r = server.wait_for("scheme");
  // The Map arrives as a plain object. On the C++ side, nlohmann makes an object of a brace list
  // whose elements are all pairs that begin with a string, so {{"k", "v"}} is {"k":"v"}, not
  // nested arrays.
  EXPECT_EQ(r["echo"]["ok"]["payload"], (nlohmann::json{{"a", 1}, {"m", {{"k", "v"}}}}));
  // A call without arguments reaches the command as an empty object, not as null.
  EXPECT_EQ(r["empty"]["ok"]["payload"], nlohmann::json::object());
  EXPECT_EQ(r["failed"]["error"], "test failure");
  // `big` was called with {}, so reading its arguments fails and the rejection names both the key
  // and the command.
  EXPECT_EQ(r["missing"]["error"], "invalid args `size` for command `big`: command big missing required key size");
  // The plugin exists but the command does not; the error gives the bare name without the
  // `plugin:test|` prefix.
  EXPECT_EQ(r["unknown"]["error"], "Command nope not found");
  // Bytes sent as the body come back as bare bytes, without the `payload` wrapper of the JSON
  // answers. The value 250 would show a signed or text conversion on the way.
  EXPECT_EQ(r["raw"], (nlohmann::json{1, 2, 250}));
  EXPECT_EQ(r["bytes"], (nlohmann::json{0, 1, 2}));
  EXPECT_EQ(r["bigLength"], 20000);
  EXPECT_EQ(r["labels"], (nlohmann::json{{"webview", "main"}, {"window", "main"}}));
  // Nine invokes, from `echo` to `labels`, with one ipc fetch each. The failing calls count too,
  // as a command's error must not cause a second request.
  EXPECT_EQ(r["ipcFetches"], 9);
  app->terminate();
}

TEST_F(Bridge, TheMessageTransportAnswersDirectlyOrThroughAChannelAndItsFetch) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      await I.invoke('plugin:test|echo', {});  // learns the key
      const before = ipcFetches;
      const small = await viaMessage('plugin:test|echo', {b: 2});
      const afterSmall = ipcFetches;
      const big = await viaMessage('plugin:test|big', {size: 20000});
      const afterBig = ipcFetches;
      const failed = await settle(viaMessage('plugin:test|fail', {}));
      const bytes = await viaMessage('plugin:test|bytes', {size: 2000});
      report({kind: 'message', small, bigLength: big.data.length, failed, bytesLength: new Uint8Array(bytes).length,
              smallFetches: afterSmall - before, bigFetches: afterBig - afterSmall});
    })();
  )"));
  // The first `echo` goes through the wrapped fetch, which stores the invoke key that `viaMessage`
  // then puts in its messages.
  auto app = open("/");
  nlohmann::json r = server.wait_for("message");
  EXPECT_EQ(r["small"]["payload"], (nlohmann::json{{"b", 2}}));
  // The small answer came straight through the callback, so the counter did not move between its
  // two readings.
  EXPECT_EQ(r["smallFetches"], 0);
  EXPECT_EQ(r["bigLength"], 20000);
  EXPECT_EQ(r["bigFetches"], 1);  // the channel fetch of the queued body
  // The rejection arrives through the second registered callback, so an error takes the same form
  // as on the scheme transport.
  EXPECT_EQ(r["failed"]["error"], "test failure");
  // This call runs after `afterBig` was read, so a fetch it makes is not part of `bigFetches`.
  EXPECT_EQ(r["bytesLength"], 2000);
  app->terminate();
}

TEST_F(Bridge, ABlockedSchemeFetchSwitchesThePageToTheMessageTransport) {
  // The page's own policy forbids connecting to the ipc scheme, so the first fetch fails.
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      const first = await I.invoke('plugin:test|echo', {n: 1});
      const fetchesAfterFirst = ipcFetches;
      const second = await I.invoke('plugin:test|echo', {n: 2});
      const big = await I.invoke('plugin:test|big', {size: 20000});
      const raw = await I.invoke('plugin:test|echo', new Uint8Array([7, 8]));
      report({kind: 'fallback', first, second, bigLength: big.data.length, raw,
              fetchesAfterFirst, fetchesAfterAll: ipcFetches});
    })();
  )"),
              "text/html", {{"Content-Security-Policy", "default-src 'self' 'unsafe-inline'"}});
  // The policy comes as a response header, so it is in force before the page's script makes its
  // first call.
  auto app = open("/");
  nlohmann::json r = server.wait_for("fallback");
  // The call whose fetch was blocked still resolves: the bridge sends it again as a message, and
  // the page sees no error.
  EXPECT_EQ(r["first"]["payload"], (nlohmann::json{{"n", 1}}));
  EXPECT_EQ(r["second"]["payload"], (nlohmann::json{{"n", 2}}));
  EXPECT_EQ(r["bigLength"], 20000);
  // Bytes travel as a JSON array of numbers on this transport.
  EXPECT_EQ(r["raw"]["payload"], (nlohmann::json{7, 8}));
  // The wrapper counts before it calls the real fetch, so the blocked attempt is the 1 here.
  EXPECT_EQ(r["fetchesAfterFirst"], 1);
  // The three later calls added nothing. Even the 20000 character answer came without a channel
  // fetch, which this page could not have made either.
  EXPECT_EQ(r["fetchesAfterAll"], 1);
  app->terminate();
}

TEST_F(Bridge, ACallNeverAnsweredStaysPendingRunsOnceAndTheSchemeTransportStays) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      await I.invoke('plugin:test|echo', {});  // learns the key
      let settled = 0;
      const note = () => { settled++ };
      I.invoke('plugin:test|hold', {}).then(note, note);
      // A call whose invoke key is wrong is dropped, and stays pending too.
      realFetch('ipc://localhost/plugin%3Atest%7Chold', {method: 'POST', body: '{}', headers: {
        'Content-Type': 'application/json', 'Corvel-Callback': '1', 'Corvel-Error': '2',
        'Corvel-Invoke-Key': 'wrong', 'Origin': location.origin}}).then(note, note);
      // Had the drops failed the requests, the bridge would have switched transports and sent
      // the held call again before these.
      const first = await I.invoke('plugin:test|holds', {});
      const fetchesBefore = ipcFetches;
      const second = await I.invoke('plugin:test|holds', {});
      report({kind: 'held', first, second, settled, schemeCalls: ipcFetches - fetchesBefore});
    })();
  )"));
  // The wrong-key request uses `realFetch`, so it is not counted in `ipcFetches` and does not
  // replace the stored key.
  auto app = open("/");
  nlohmann::json r = server.wait_for("held");
  // One run of `hold` was counted: the genuine call ran, the one with the wrong key did not.
  EXPECT_EQ(r["first"], 1);
  // Asking again after a full round trip leaves time for a late repeat of the held call to show up
  // as 2.
  EXPECT_EQ(r["second"], 1);
  // `note` is both the success and the failure handler of both calls, so 0 means that neither was
  // answered in any way.
  EXPECT_EQ(r["settled"], 0);
  // The difference covers just the second `holds` call. It would be 0 if the page had moved to the
  // message transport.
  EXPECT_EQ(r["schemeCalls"], 1);
  app->terminate();
}

TEST_F(Bridge, DeeplyNestedBodiesAreRefusedOnBothTransportsAndTheAppLivesOn) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      await I.invoke('plugin:test|echo', {});  // learns the key
      const deep = '{"event":"x","payload":' + '['.repeat(70000) + ']'.repeat(70000) + '}';
      const response = await realFetch('ipc://localhost/plugin%3Aevent%7Cemit', {method: 'POST', body: deep,
        headers: {'Content-Type': 'application/json', 'Corvel-Callback': '1', 'Corvel-Error': '2',
                  'Corvel-Invoke-Key': invokeKey}});
      const scheme = {status: response.status, text: await response.text()};
      // A malformed message is reported in the page's console.
      const consoleError = new Promise((resolve) => { console.error = resolve });
      window.ipc.postMessage('{"cmd":"plugin:event|emit","callback":1,"error":2,"options":{},' +
                             '"__CORVEL_INVOKE_KEY__":"' + invokeKey + '","payload":' + deep + '}');
      const message = await consoleError;
      const after = await I.invoke('plugin:test|echo', {still: 'here'});
      report({kind: 'deep', scheme, message, after});
    })();
  )"));
  auto app = open("/");
  // Parsing a body with 70000 nested arrays could end the app by exhausting its stack, so this
  // wait also watches the process.
  std::optional<nlohmann::json> report = report_while_running(*app, "deep");
  // An ASSERT, because the optional is dereferenced next. The app's error output is cut to 2000
  // characters to keep the failure readable.
  ASSERT_TRUE(report) << "the app ended: " << app->err().substr(0, 2000);
  nlohmann::json& r = *report;
  EXPECT_EQ(r["scheme"]["status"], 500);
  // The request was built by hand on `realFetch`, so the page sees the raw status and text, not a
  // settled invoke.
  EXPECT_EQ(r["scheme"]["text"], "JSON nested deeper than 512 levels");
  // `console.error` was replaced by the promise's resolve function, which keeps the first argument
  // of the first call.
  EXPECT_EQ(r["message"], "JSON nested deeper than 512 levels");
  // An ordinary call after both refusals shows that the app and the page's bridge still work.
  EXPECT_EQ(r["after"]["payload"], (nlohmann::json{{"still", "here"}}));
  app->terminate();
}

TEST_F(Bridge, PlainArraysArriveUnchangedOnBothTransports) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      const mixed = await I.invoke('plugin:test|echo', [256, 'a', 1, -1, 0.5]);
      const bytes = await I.invoke('plugin:test|echo', [0, 7, 255]);
      const viaPost = await viaMessage('plugin:test|echo', [256, 'a']);
      report({kind: 'arrays', mixed, bytes: bytesOf(bytes), viaPost});
    })();
  )"));
  auto app = open("/");
  nlohmann::json r = server.wait_for("arrays");
  // 256, a string, a negative and a fraction do not fit in bytes, so the array travels as JSON and
  // comes back under `payload`.
  EXPECT_EQ(r["mixed"]["payload"], nlohmann::json::parse(R"([256, "a", 1, -1, 0.5])"));
  // Here each element is a whole number from 0 to 255, and the answer is bare bytes. Had it been
  // wrapped in `payload`, `bytesOf` would have made an empty array of the object and the check
  // would fail.
  EXPECT_EQ(r["bytes"], (nlohmann::json{0, 7, 255}));
  EXPECT_EQ(r["viaPost"]["payload"], nlohmann::json::parse(R"([256, "a"])"));
  app->terminate();
}

TEST_F(Bridge, AChannelFetchLogsNothingAboveDebug) {
  server.page("/", corvel_test::test_page(std::string(kCaptureKey) + R"(
    (async () => {
      await I.invoke('plugin:test|echo', {});  // learns the key
      const big = await viaMessage('plugin:test|big', {size: 20000});
      report({kind: 'quiet', bigLength: big.data.length, fetches: ipcFetches});
    })();
  )"));
  auto app = open("/");
  nlohmann::json r = server.wait_for("quiet");
  EXPECT_EQ(r["bigLength"], 20000);
  EXPECT_EQ(r["fetches"], 2);  // the first call and the channel fetch
  app->terminate();
  // The log is read after the process has ended, so that lines written during shutdown are
  // included.
  app->wait();
  const std::string err = app->err();
  EXPECT_EQ(err.find("Unsupported result type"), std::string::npos) << err;
  // GLib marks its critical warnings with this word.
  EXPECT_EQ(err.find("CRITICAL"), std::string::npos) << err;
}

TEST_F(Bridge, APluginsSchemeIsServedToEveryWebview) {
  server.page("/", corvel_test::test_page(R"(
    fetch('corvel-test://localhost/hello?x=1').then(async (r) => report({
      kind: 'plugin-scheme', status: r.status, type: r.headers.get('Content-Type'), text: await r.text()
    }), (e) => report({kind: 'plugin-scheme', error: String(e)}));
  )"));
  auto app = open("/");
  nlohmann::json r = server.wait_for("plugin-scheme");
  // A failed fetch reports `error` and no `status`. As `r` is not const, the missing key reads as
  // null and the check fails with the whole report printed.
  EXPECT_EQ(r["status"], 200) << r.dump();
  EXPECT_EQ(r["type"], "text/plain");
  // The handler is told which webview asked, here `main`, and gets the address with its query
  // intact.
  EXPECT_EQ(r["text"], "main asked corvel-test://localhost/hello?x=1");
  app->terminate();
}

TEST_F(Bridge, LocalPagesOfTheAssetSchemeAreAdmittedAsLocal) {
  // `open` would put the server's address in front, so the app is started by hand with a relative
  // address. The local page learns from its query where to send the report.
  auto app = std::make_unique<AppProcess>(
      CORVEL_TEST_APP_BINARY,
      std::map<std::string, std::string>{{"CORVEL_TEST_URL", "local-report.html?report=" + server.url("/report")},
                                         {"XDG_DATA_HOME", data.str()}});
  nlohmann::json r = server.wait_for("local");
  EXPECT_EQ(r["origin"], "corvel://localhost");
  EXPECT_EQ(r["echo"]["ok"]["payload"], (nlohmann::json{{"x", 1}}));
  // "Not found" rather than "not allowed": the call passed the access check and failed at the
  // lookup. The remote page in the next test gets the other error for the same command.
  EXPECT_EQ(r["app"]["error"], "Command nope not found");
  app->terminate();
}

// The window's address is read as a browser reads it: "http:" without slashes still names the
// host, dot segments go and the query is encoded. The window origin (which the asset scheme
// allows across origins) and the remote decision come from that reading.
TEST_F(Bridge, AWindowAddressIsReadAsABrowserReadsIt) {
  server.page("/addr", corvel_test::test_page(R"(
    (async () => {
      const I = window.__CORVEL_INTERNALS__;
      const asset = await fetch('corvel://localhost/').then((r) => r.status, (e) => String(e));
      const echo = await settle(I.invoke('plugin:test|echo', {x: 1}));
      const app = await settle(I.invoke('nope', {}));
      report({kind: 'address', href: location.href, origin: location.origin, asset, echo, app});
    })();
  )"));
  const std::string port = server.origin().substr(server.origin().rfind(':') + 1);
  auto app = std::make_unique<AppProcess>(
      CORVEL_TEST_APP_BINARY,
      std::map<std::string, std::string>{{"CORVEL_TEST_URL", "http:127.0.0.1:" + port + "/x/../addr?q=a b"},
                                         {"XDG_DATA_HOME", data.str()}});
  nlohmann::json r = server.wait_for("address");
  EXPECT_EQ(r["href"], server.url("/addr?q=a%20b"));
  EXPECT_EQ(r["origin"], server.origin());
  // The fetch crosses origins, from the loopback page to the asset scheme. It can read a status
  // only if the answer allows the page's origin, so a wrongly read window address shows up here as
  // an error text.
  EXPECT_EQ(r["asset"], 200) << "the asset scheme did not allow the window origin";
  EXPECT_EQ(r["echo"]["ok"]["payload"], (nlohmann::json{{"x", 1}}));
  EXPECT_EQ(r["app"]["error"], "Command nope not allowed by ACL");  // a remote page
  app->terminate();
}

}  // namespace
