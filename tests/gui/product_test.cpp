// The product itself, pointed at a loopback "remote" page: its window, its empty access list,
// its persistent data and its exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/ipc/core_manifests.h"
#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/patience.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

// The scripts in these tests call `report` and, in places, `settle` without defining them, so the
// page built by test_page has to supply both.
std::string page(const std::string& head_script, const std::string& body = "") {
  return corvel_test::test_page(head_script, body);
}

// GoogleTest builds a new fixture object for each test, so every test begins with its own server
// and its own data directory, and nothing the product stores carries over to the next test.
class Product : public ::testing::Test {
 protected:
  // Must stay declared before `server`, which is bound to the object it owns: members are
  // initialised in declaration order. The port is fixed because `start` passes the product no
  // address, only an environment.
  std::unique_ptr<LoopbackServer> held = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  LoopbackServer& server = *held;
  TempDir data_home;

  // XDG_DATA_HOME is written last, so it replaces any value the caller passed. Every start within
  // one test gets the same directory, which is what lets a second run find the data of the first.
  std::unique_ptr<AppProcess> start(std::map<std::string, std::string> env = {}) {
    env["XDG_DATA_HOME"] = data_home.str();
    return std::make_unique<AppProcess>(NUVEL_LOOPBACK_BINARY, env);
  }

  // Closes the main window as a person would; the product then ends with status 0.
  int close_and_wait(AppProcess& app) {
    corvel_test::close_window(app.pid(), "Nuvel Auth");
    return app.wait();
  }
};

TEST_F(Product, OpensItsWindowWithTitleSizeMinimumAndIconAndEndsWith0WhenClosed) {
  // Reported once the page has been painted, so the screenshot shows it.
  server.page("/", page("addEventListener('load', () => requestAnimationFrame(() => "
                        "requestAnimationFrame(() => report({kind: 'loaded'}))));",
                        "<h1 style='font-family:sans-serif;color:#1b4d8f'>Nuvel sign-in</h1>"));
  // The page is registered before the product starts, since the product asks for it as soon as it
  // comes up.
  auto app = start();
  // The page reports from the second of two nested animation frames. The first callback runs
  // before its frame is painted, so reaching the second means one frame has already gone through.
  server.wait_for("loaded");
  if (corvel_test::wayland_lane()) {
    // A Wayland client's window has no properties anyone else reads; a screen reader still sees
    // the window and its page, and the window closes from its own title bar.
    auto seen = corvel_test::atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", "Nuvel sign-in"});
    EXPECT_EQ(seen.status, 0) << seen.output;
    x11::screenshot("/tmp/product-window-wayland.png");
    EXPECT_EQ(close_and_wait(*app), 0) << app->err();
    return;
  }
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  EXPECT_EQ(window.width, 480);
  EXPECT_EQ(window.height, 820);
  EXPECT_EQ(window.min_width, 380);
  EXPECT_EQ(window.min_height, 560);
  EXPECT_TRUE(window.has_icon);
  x11::screenshot("/tmp/product-window.png");
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

TEST_F(Product, EveryPageSeesTheEngineGlobalsBeforeItsOwnScriptsAndFramesSeeNone) {
  // The script reads the globals while it runs, without waiting for any event, so an engine that
  // installed them later would fail here. The `I &&` guards keep a missing object from throwing:
  // the report still arrives and the comparison fails, instead of the test waiting for a report
  // that never comes.
  server.page("/", page(R"(
    const I = window.__CORVEL_INTERNALS__;
    report({kind: 'globals', isCorvel: window.isCorvel === true,
            window: I && I.metadata.currentWindow.label, webview: I && I.metadata.currentWebview.label,
            path: !!(I && I.plugins.path), event: typeof window.__CORVEL_EVENT_PLUGIN_INTERNALS__,
            invoke: typeof (I && I.invoke), enumerable: Object.keys(window).includes('__CORVEL_INTERNALS__')});
  )", "<iframe src='/frame'></iframe>"));
  // `typeof` turns an absent global into the string 'undefined'. The bare value undefined would be
  // dropped when the report is written as JSON.
  server.page("/frame", page("report({kind: 'frame', isCorvel: typeof window.isCorvel, "
                             "internals: typeof window.__CORVEL_INTERNALS__});"));
  auto app = start();
  nlohmann::json globals = server.wait_for("globals");
  EXPECT_EQ(globals["isCorvel"], true);
  EXPECT_EQ(globals["window"], "main");
  EXPECT_EQ(globals["webview"], "main");
  EXPECT_EQ(globals["path"], true);
  EXPECT_EQ(globals["event"], "object");
  EXPECT_EQ(globals["invoke"], "function");
  // Object.keys lists only enumerable properties, so false here means that a page looping over
  // `window` does not come across the internals.
  EXPECT_EQ(globals["enumerable"], false);
  nlohmann::json frame = server.wait_for("frame");
  EXPECT_EQ(frame["isCorvel"], "undefined");
  EXPECT_EQ(frame["internals"], "undefined");
  EXPECT_EQ(close_and_wait(*app), 0);
}

TEST_F(Product, ItsEmptyAccessListRefusesPluginCommandsOnTheWire) {
  // The wrapper records each ipc: request and passes it on unchanged, so the engine still answers.
  // It has to be in place before the first invoke. The calls are awaited one after another, which
  // makes `seen[0]` the set_title request checked below.
  server.page("/", page(R"(
    const seen = [];
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      if (String(url).startsWith('ipc:')) {
        seen.push({url: String(url), method: init.method,
                   headers: Object.fromEntries(new Headers(init.headers))});
      }
      return realFetch(url, init);
    };
    const I = window.__CORVEL_INTERNALS__;
    (async () => {
      const title = await settle(I.invoke('plugin:window|set_title', {value: 'x'}));
      const create = await settle(I.invoke('plugin:window|create', {options: {label: 'x'}}));
      const size = await settle(I.invoke('plugin:window|inner_size', {}));
      const listen = await settle(I.invoke('plugin:event|listen',
          {event: 'corvel://resize', target: {kind: 'Any'}, handler: 1}));
      const channel = await settle(I.invoke('plugin:__CORVEL_CHANNEL__|fetch', null));
      const app = await settle(I.invoke('some_app_command', {}));
      report({kind: 'acl', title, create, size, listen, channel, app, wire: seen[0]});
    })();
  )"));
  auto app = start();
  nlohmann::json acl = server.wait_for("acl");
  EXPECT_EQ(acl["title"]["error"], "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(acl["create"]["error"], "Command plugin:window|create not allowed by ACL");
  EXPECT_EQ(acl["size"]["error"], "Command plugin:window|inner_size not allowed by ACL");
  EXPECT_EQ(acl["listen"]["error"], "Command plugin:event|listen not allowed by ACL");
  // This command is not stopped by the access list: it gets as far as its own check and fails
  // there, because the call carries no channel id.
  EXPECT_EQ(acl["channel"]["error"], "missing channel id header");
  EXPECT_EQ(acl["app"]["error"], "Command some_app_command not allowed by ACL");
  nlohmann::json wire = acl["wire"];
  // The command is percent-encoded into a single path segment: ':' becomes %3A and '|' becomes
  // %7C.
  EXPECT_EQ(wire["url"], "ipc://localhost/plugin%3Awindow%7Cset_title");
  EXPECT_EQ(wire["method"], "POST");
  // Header names as the page's Headers object lists them: lower case.
  for (const char* header : {"content-type", "corvel-callback", "corvel-error", "corvel-invoke-key"}) {
    EXPECT_TRUE(wire["headers"].contains(header)) << header << " in " << wire.dump();
  }
  EXPECT_EQ(wire["headers"]["content-type"], "application/json");
  EXPECT_EQ(close_and_wait(*app), 0);
}

// Every command of every core set, as the engine's permission catalogues name them.
nlohmann::json core_commands() {
  nlohmann::json commands = nlohmann::json::array();
  for (const auto& [key, manifest] : corvel::core_manifests()) {
    // rfind with position 0 matches only at the start, so this skips every key that lacks the
    // "core:" prefix.
    if (key.rfind("core:", 0) != 0) continue;
    for (const auto& [id, permission] : manifest.permissions) {
      for (const std::string& command : permission.commands_allow) {
        // substr(5) drops "core:", so key "core:window" with command "set_title" gives
        // "plugin:window|set_title". A command that several permissions allow is added once for
        // each of them.
        commands.push_back("plugin:" + key.substr(5) + "|" + command);
      }
    }
  }
  return commands;
}

TEST_F(Product, EveryCoreCommandIsRefusedByItsEmptyAccessList) {
  nlohmann::json commands = core_commands();
  // Without this floor, an empty catalogue would leave the loop below with nothing to compare and
  // the test would pass.
  ASSERT_GT(commands.size(), 100u);
  // The dumped JSON array is also a valid JavaScript array literal, so it is spliced straight into
  // the script. Answers are keyed by command, so a repeated command just overwrites its earlier
  // answer.
  server.page("/", page("const commands = " + commands.dump() + R"(;
    (async () => {
      const answers = {};
      for (const cmd of commands) {
        answers[cmd] = await window.__CORVEL_INTERNALS__.invoke(cmd, {}).then((v) => ({ok: v}), (e) => ({error: e}));
      }
      report({kind: 'refusals', answers});
    })();
  )"));
  auto app = start();
  nlohmann::json answers = server.wait_for("refusals")["answers"];
  for (const auto& command : commands) {
    std::string name = command.get<std::string>();
    // The whole object is compared, so a command that succeeded, and therefore has no `error`
    // entry, fails as surely as one refused with another message.
    EXPECT_EQ(answers[name], (nlohmann::json{{"error", "Command " + name + " not allowed by ACL"}}));
  }
  EXPECT_EQ(close_and_wait(*app), 0);
}

TEST_F(Product, ACallWithAWrongInvokeKeyGetsNoAnswerAndOneDiagnosticLine) {
  server.page("/", page(R"(
    const I = window.__CORVEL_INTERNALS__;
    let answered = false;
    const callback = I.transformCallback(() => { answered = true; });
    const error = I.transformCallback(() => { answered = true; });
    // The request is dropped: it stays pending until the page goes, and neither callback ever runs.
    let outcome = 'pending';
    fetch('ipc://localhost/plugin%3Awindow%7Cset_title', {method: 'POST', body: '{}', headers: {
      'Content-Type': 'application/json', 'Corvel-Callback': String(callback), 'Corvel-Error': String(error),
      'Corvel-Invoke-Key': 'WRONGKEYWRONGKEYWRON'}}).then(() => { outcome = 'response' }, () => { outcome = 'failed' });
    // A later call that does get its answer shows the dropped one was not merely slow.
    I.invoke('plugin:window|set_title', {value: 'x'}).catch((e) => {
      report({kind: 'key', answered, outcome, later: e});
    });
  )"));
  auto app = start();
  nlohmann::json key = server.wait_for("key");
  EXPECT_EQ(key["answered"], false);
  EXPECT_EQ(key["outcome"], "pending");
  EXPECT_EQ(key["later"], "Command plugin:window|set_title not allowed by ACL");
  // The product is closed before its error output is read, so the count below covers everything it
  // wrote.
  EXPECT_EQ(close_and_wait(*app), 0);
  std::string err = app->err();
  size_t lines = 0;
  std::string line;
  // Walks the output line by line, including a last line without a newline. For "a\nb" it takes
  // "a" from 0, moves to 2, takes "b", then sets `start` to the size and stops.
  for (size_t start = 0; start < err.size();) {
    size_t end = err.find('\n', start);
    std::string current = err.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (current.find("invoke key") != std::string::npos) {
      ++lines;
      line = current;
    }
    start = end == std::string::npos ? err.size() : end + 1;
  }
  EXPECT_EQ(lines, 1u) << err;
  // The diagnostic must not repeat the key that was sent.
  EXPECT_EQ(line.find("WRONGKEY"), std::string::npos) << line;
}

TEST_F(Product, NativeWindowEventsStillFlowThroughTheBus) {
  CORVEL_SKIP_ON_WAYLAND("resizes the window from outside, as only an X11 client may");
  server.page("/", page("report({kind: 'loaded'});"));
  // GLib prints debug records only for the domains named in G_MESSAGES_DEBUG; without this entry
  // the text searched for below would never appear.
  AppProcess app(NUVEL_LOOPBACK_BINARY, {{"XDG_DATA_HOME", data_home.str()}, {"G_MESSAGES_DEBUG", "corvel::manager"}});
  server.wait_for("loaded");
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  // GLib writes debug records to standard output. A resize asked for while GTK still settles
  // the first size can be undone, so it is asked again now and then.
  int round = 0;
  corvel_test::eventually(
      "the resize to 500x900 in the debug records",
      [&] { return app.out().find("window event corvel://resize of `main`: {\"height\":900,\"width\":500}"); },
      [](size_t at) { return at != std::string::npos; },
      [&] {
        // With a 50 ms pause per round, the resize is requested on rounds 0, 10, 20 and so on,
        // about twice a second, while the output is checked in between.
        if (round++ % 10 == 0) x11::resize(window.id, 500, 900);
        usleep(50 * 1000);
      });
  EXPECT_EQ(close_and_wait(app), 0);
  EXPECT_NE(app.out().find("window event corvel://close-requested of `main`: null"), std::string::npos);
}

TEST_F(Product, ACookieSetByThePageSurvivesARestart) {
  // The old cookie is read before the new one is set, so each run reports what the previous run
  // left. The max-age of one day matters: a cookie without an expiry lasts only for the session
  // and would not be kept across a restart.
  server.page("/", page(R"(
    const before = document.cookie;
    document.cookie = 'session=signed-in; max-age=86400; path=/';
    report({kind: 'cookie', before});
  )"));
  {
    // The inner scope destroys the first process object before the second run starts on the same
    // data directory.
    auto first = start();
    EXPECT_EQ(server.wait_for("cookie")["before"], "");
    EXPECT_EQ(close_and_wait(*first), 0);
  }
  auto second = start();
  // document.cookie gives back only name=value pairs, without max-age or path.
  EXPECT_EQ(server.wait_for("cookie")["before"], "session=signed-in");
  EXPECT_EQ(close_and_wait(*second), 0);
}

// The C and POSIX locales name no language: the page and its server still get a language tag.
TEST_F(Product, UnderTheCLocaleThePageAndItsServerAreToldAmericanEnglish) {
  server.page("/", page("report({kind: 'languages', languages: navigator.languages, language: navigator.language});"));
  for (const char* locale : {"C.UTF-8", "POSIX"}) {
    SCOPED_TRACE(locale);
    // LC_ALL and LC_MESSAGES take precedence over LANG, and LANGUAGE can override the choice of
    // messages. Set empty, they count as unset, so LANG alone decides.
    auto app = start({{"LANG", locale}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}});
    nlohmann::json seen = server.wait_for("languages");
    EXPECT_EQ(seen["language"], "en-US");
    EXPECT_EQ(seen["languages"], nlohmann::json::array({"en-US"}));
    // Checks the header the server received as well as what the script sees, since the two could
    // disagree.
    EXPECT_EQ(server.request_header("/", "Accept-Language"), "en-US");
    EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  }
}

}  // namespace
