// The product's answers to the web's permission requests, as a person at the desktop meets them:
// the sign-in page asks (each request follows a click, XTest), the question shows in the window,
// the answer reaches the page and is kept for the next start. Notifications go to a stand-in for
// the desktop's notification service on the test's session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

// Drives the product from outside: a click through XTest makes the page call a web API, the
// question is answered through the accessibility tree, and the page posts its outcome as a JSON
// report that the test waits for on a loopback server. The fixture holds the data directory, so
// stopping the app and starting it again within one test shows which answers were kept.
// FakeDesktop runs the notification service as a separate process, read through its output and
// steered over D-Bus. It has to be up before the app starts, and one instance spans the restarts
// in a test. The last test goes the same way with the engine's test application and its own page.
constexpr const char* kTitle = "Nuvel Auth";
constexpr int kRow = 80;  // each action of the page is a band this high, full width

// Rows: 0 notifications, 1 pointer lock, 2 camera and microphone, 3 screen, 4 a cross-origin frame
// the page lets ask for location, camera and microphone, 5 the page closes its notification.
std::string sign_in_page(const std::string& frame_origin) {
  // Both Notification.permission and the permissions query are reported, since they use different
  // words for one state: "default" against "prompt". The answer is reported before the early
  // return, so a refusal reaches the test too. The notification stays in a variable of the page so
  // that a later click on another row can close it.
  const std::string script = R"(
    const state = () => navigator.permissions.query({name: 'notifications'}).then((s) => s.state);
    window.addEventListener('load', async () => report({kind: 'loaded', permission: Notification.permission,
                                                         query: await state()}));
    let shown = null;
    async function notify() {
      const answer = await Notification.requestPermission();
      report({kind: 'answer', answer, permission: Notification.permission, query: await state()});
      if (answer !== 'granted') return;
      shown = new Notification('Sign-in request', {body: 'Approve the sign-in on this device?'});
      shown.onclick = () => report({kind: 'clicked'});
      shown.onclose = () => report({kind: 'closed'});
    }
    function lock() {
      document.addEventListener('pointerlockchange', () => report({kind: 'pointer', locked: !!document.pointerLockElement}));
      document.addEventListener('pointerlockerror', () => report({kind: 'pointer', locked: false}));
      document.body.requestPointerLock();
    }
    async function media(constraints, display) {
      const asked = display ? navigator.mediaDevices.getDisplayMedia(constraints)
                            : navigator.mediaDevices.getUserMedia(constraints);
      const r = await settle(asked);
      report({kind: 'media', ok: !!r.ok, error: r.error ? r.error.name : ''});
    }
  )";
  // The id doubles as the visible text. The action lands inside a double-quoted attribute, so it
  // must not contain double quotes itself.
  auto band = [](const std::string& id, const std::string& action) {
    return "<div id='" + id + "' onclick=\"" + action + "\" style='height:" + std::to_string(kRow) +
           "px;border-bottom:1px solid #888'>" + id + "</div>";
  };
  // The order of the pieces here is what gives a row its number in click_row, so a new band
  // belongs at the end or the tests' numbers must follow. The frame is as high as a band to keep
  // that arithmetic. Its allow list delegates the features, so a refusal in the frame is not
  // merely a lack of delegation.
  return corvel_test::test_page(
      script, "<style>body{margin:0}</style>" + band("notify", "notify()") + band("lock", "lock()") +
                  band("camera", "media({video: true, audio: true}, false)") + band("screen", "media({video: true}, true)") +
                  "<iframe allow='geolocation; camera; microphone' src='" + frame_origin + "/frame' style='border:0;width:100%;height:" +
                  std::to_string(kRow) + "px'></iframe>" + band("withdraw", "shown && shown.close()"));
}

// Asks for notifications first and location second, and reports from either outcome of the
// location request, so one report carries both answers. The error code is appended to "refused".
std::string frame_page() {
  return corvel_test::test_page(R"(
    async function ask() {
      const answer = await Notification.requestPermission();
      navigator.geolocation.getCurrentPosition(() => report({kind: 'frame', answer, location: 'granted'}),
                                               (e) => report({kind: 'frame', answer, location: 'refused ' + e.code}));
    })", "<div onclick='ask()' style='height:80px'>frame</div>", "frame");
}

// The desktop's notification service, as the stand-in says what it was asked.
class FakeDesktop {
 public:
  // Blocks until the script prints its ready line, so an application started afterwards finds the
  // service on the bus. A script that does not start is recorded as a failure, but the test goes
  // on.
  FakeDesktop()
      : process_("/usr/bin/python3", {}, {CORVEL_SOURCE_DIR "/tests/support/fake_notifications.py"}) {
    EXPECT_TRUE(process_.wait_for_out("ready\n")) << "the notification stand-in did not start: " << process_.err();
  }
  // The n-th notification shown (from 1): its id and what it said.
  std::pair<unsigned, nlohmann::json> notification(size_t n) {
    EXPECT_TRUE(process_.wait_for_out("notify ", n)) << "no notification number " << n << ": " << process_.out();
    std::string out = process_.out();
    size_t at = 0;
    // Steps from one occurrence to the next by searching again one character past the last hit.
    // For n = 2 the first pass searches from 0 and the second from at + 1.
    for (size_t i = 0; i < n; ++i) at = out.find("notify ", i == 0 ? 0 : at + 1);
    const size_t end = out.find('\n', at);
    // 7 is the length of "notify " with its space. A line "notify 3 {...}" leaves "3 {...}", which
    // is then split at its first space into the id and the JSON. Later spaces belong to the JSON.
    const std::string line = out.substr(at + 7, end - at - 7);
    const size_t space = line.find(' ');
    return {unsigned(std::stoul(line.substr(0, space))), nlohmann::json::parse(line.substr(space + 1))};
  }
  void act(const char* method, unsigned id) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    ASSERT_TRUE(bus) << error->message;
    // The argument tuple is a floating reference that the call takes over, so only the reply and
    // the connection are released here.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.corvel.TestDesktop", method, g_variant_new("(u)", id), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_TRUE(reply) << method << ": " << error->message;
    g_variant_unref(reply);
    g_object_unref(bus);
  }
  AppProcess& process() { return process_; }

 private:
  AppProcess process_;
};

// The fixture for the permission tests. GoogleTest builds a new one for each test, so answers kept
// in one test's data directory do not reach the next test.
class PermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVEL_SKIP_ON_WAYLAND("clicks go to the product's window through XTest");
    // The product is given no address by start(), so its page has to be served on the port agreed
    // at build time. The fixed port also keeps the page's origin the same across restarts, and
    // permissions belong to an origin.
    server_ = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
    // The frame's server listens at an origin of its own, and that origin is written into the
    // page. This is what makes the frame cross-origin.
    server_->page("/", sign_in_page(frame_server_.origin()));
    frame_server_.page("/frame", frame_page());
  }

  // Can be called several times in a test. Each start gets the same data directory, which carries
  // the kept answers over, and replaces window_, so clicks go to the newest window. The language
  // is fixed because the tests look up buttons and labels by their English text.
  std::unique_ptr<AppProcess> start(std::vector<std::string> args = {}) {
    auto app = std::make_unique<AppProcess>(
        NUVEL_LOOPBACK_BINARY,
        std::map<std::string, std::string>{{"XDG_DATA_HOME", data_.str()}, {"LANGUAGE", "en"},
                                           {"CORVEL_MOCK_CAPTURE_DEVICES", "1"}},
        std::move(args));
    // Returning only once the window exists lets callers click without a wait of their own for the
    // window. They still wait for the page's "loaded" report, as a window can be there before its
    // page.
    window_ = x11::wait_for_window(kTitle).id;
    return app;
  }
  nlohmann::json loaded() { return server_->wait_for("loaded"); }
  // A click in the middle of a band of the page, as a person makes it.
  void click_row(int row) {
    // Row 2 gives y = 2 * 80 + 40 = 200. Aiming at the middle leaves room for the 1px borders,
    // which push later bands down a little.
    x11::xdotool("mousemove --window " + std::to_string(window_) + " 240 " + std::to_string(row * kRow + kRow / 2) +
                 " click 1");
  }
  void keys(const std::string& keys) {
    // Focus comes first and is waited for, as the keys would otherwise go to whichever window has
    // it. Modifiers still held are cleared so that they do not change the shortcut.
    x11::xdotool("windowfocus --sync " + std::to_string(window_) + " key --clearmodifiers " + keys);
  }
  corvel_test::CommandResult atspi(const AppProcess& app, std::vector<std::string> arguments) {
    return corvel_test::atspi(const_cast<AppProcess&>(app).pid(), arguments);
  }

  // Shared by every start() in a test: this is where a restarted app finds what the earlier one
  // kept.
  TempDir data_;
  LoopbackServer frame_server_;
  std::unique_ptr<LoopbackServer> server_;
  // Set by start(), or by a test that launches another binary itself. click_row and keys need it
  // to be current.
  unsigned long window_ = 0;
};

TEST_F(PermissionsTest, AllowedNotificationsShowOnTheDesktopAndAreKeptForTheNextStart) {
  // Declared outside the inner block so that it outlives the first run of the app. The second
  // run's notification is therefore number 2.
  FakeDesktop desktop;
  {
    auto app = start();
    auto first = loaded();
    EXPECT_EQ(first["permission"], "default");
    EXPECT_EQ(first["query"], "prompt");
    click_row(0);
    // Finding both buttons first proves that a question is on screen. The screenshot has to be
    // taken before the press, which answers the question.
    auto question = atspi(*app, {"find", "push button", "Allow", "push button", "Block"});
    ASSERT_EQ(question.status, 0) << question.output;
    x11::screenshot(CORVEL_BINARY_DIR "/permission-question.png");
    auto pressed = atspi(*app, {"press", "push button", "Allow"});
    ASSERT_EQ(pressed.status, 0) << pressed.output;
    auto answer = server_->wait_for("answer");
    EXPECT_EQ(answer["answer"], "granted");
    EXPECT_EQ(answer["permission"], "granted");
    EXPECT_EQ(answer["query"], "granted");

    auto [id, shown] = desktop.notification(1);
    EXPECT_EQ(shown["summary"], "Sign-in request");
    EXPECT_EQ(shown["body"], "Approve the sign-in on this device?");
    EXPECT_EQ(shown["app_icon"], NUVEL_IDENTIFIER);
    // Out of sight, then the notification is clicked: the window comes back and the page hears it.
    x11::xdotool("windowminimize --sync " + std::to_string(window_));
    // The page's onclick handler gives the "clicked" report, so this covers the way back from the
    // desktop through the app to the page.
    desktop.act("Click", id);
    server_->wait_for("clicked");
    // The window manager raises and activates the window in its own time, hence polling and not a
    // single comparison.
    corvel_test::eventually(
        "the product's window to be active again", [&] { return x11::active_window(); },
        [&](unsigned long active) { return active == window_; });
    desktop.act("Dismiss", id);
    server_->wait_for("closed");
    app->terminate();
    // The first process must be gone before the next start, which opens the same data directory.
    app->wait();
  }
  auto app = start();
  auto again = loaded();
  EXPECT_EQ(again["permission"], "granted");
  EXPECT_EQ(again["query"], "granted");
  // Asked again, it is granted without a question, and shows at once.
  click_row(0);
  EXPECT_EQ(server_->wait_for("answer")["answer"], "granted");
  auto [second, again_shown] = desktop.notification(2);
  EXPECT_EQ(again_shown["summary"], "Sign-in request");
  // The page closes it: the desktop withdraws it.
  click_row(5);
  // The newline ends the id: without it, "close 1" would also match "close 12".
  EXPECT_TRUE(desktop.process().wait_for_out("close " + std::to_string(second) + "\n")) << desktop.process().out();
  app->terminate();
  app->wait();
  // Forgotten, the page is back to the start.
  auto forgetting = start({"--forget-permissions"});
  auto forgotten = loaded();
  EXPECT_EQ(forgotten["permission"], "default");
  EXPECT_EQ(forgotten["query"], "prompt");
}

TEST_F(PermissionsTest, BlockedNotificationsAreRefusedAtOnceAfterARestart) {
  {
    auto app = start();
    loaded();
    click_row(0);
    // Waits for the question before any key is sent, as a shortcut pressed too early would reach
    // the page instead.
    auto question = atspi(*app, {"find", "push button", "Block"});
    ASSERT_EQ(question.status, 0) << question.output;
    // Answers with the button's keyboard mnemonic, where the test before presses its button
    // through accessibility.
    keys("alt+b");
    auto answer = server_->wait_for("answer");
    EXPECT_EQ(answer["answer"], "denied");
    EXPECT_EQ(answer["permission"], "denied");
    EXPECT_EQ(answer["query"], "denied");
    app->terminate();
    app->wait();
  }
  auto app = start();
  // The web engine shows a kept refusal as "default" until the page asks; both readings agree.
  auto again = loaded();
  EXPECT_EQ(again["permission"], "default");
  EXPECT_EQ(again["query"], "prompt");
  click_row(0);
  // No question: nobody answers it, and the refusal comes all the same.
  auto answer = server_->wait_for("answer");
  EXPECT_EQ(answer["answer"], "denied");
  EXPECT_EQ(answer["permission"], "denied");
  EXPECT_EQ(answer["query"], "denied");
}

TEST_F(PermissionsTest, PointerLockAndCrossOriginFramesAreRefusedWithoutAQuestion) {
  auto app = start();
  loaded();
  click_row(1);
  // The page reports locked as false both from a pointerlockerror and from a change that leaves no
  // locked element, so either form of refusal passes.
  EXPECT_EQ(server_->wait_for("pointer")["locked"], false);
  click_row(4);
  // The frame's page reports to its own server.
  auto frame = frame_server_.wait_for("frame");
  EXPECT_EQ(frame["answer"], "denied");
  // 1 is PERMISSION_DENIED in the Geolocation API, which tells a refusal from an unavailable
  // position (2) or a timeout (3).
  EXPECT_EQ(frame["location"], "refused 1");
}

TEST_F(PermissionsTest, CameraMicrophoneAndScreenAreAskedEachTimeByTheirNames) {
  auto app = start();
  loaded();
  click_row(2);
  // The label has to name the origin with its port as well as both devices, since row 2 asks for
  // video and audio in one request.
  auto camera = atspi(*app, {"find", "label", "127.0.0.1:" + std::to_string(NUVEL_TEST_PORT) +
                                                   " wants to use your camera and microphone"});
  ASSERT_EQ(camera.status, 0) << camera.output;
  ASSERT_EQ(atspi(*app, {"press", "push button", "Block"}).status, 0);
  // NotAllowedError is what the page gets for a refusal. A missing device would give another name,
  // so the check tells the two apart.
  EXPECT_EQ(server_->wait_for("media")["error"], "NotAllowedError");
  // Never kept: the next request is a question again.
  click_row(2);
  ASSERT_EQ(atspi(*app, {"press", "push button", "Allow"}).status, 0);
  EXPECT_EQ(server_->wait_for("media")["ok"], true);
  click_row(3);
  auto screen = atspi(*app, {"find", "label", "127.0.0.1:" + std::to_string(NUVEL_TEST_PORT) + " wants to see your screen"});
  ASSERT_EQ(screen.status, 0) << screen.output;
  ASSERT_EQ(atspi(*app, {"press", "push button", "Block"}).status, 0);
  EXPECT_EQ(server_->wait_for("media")["error"], "NotAllowedError");
}

// An engine application's own notification commands, and the kinds its policy is told.
TEST_F(PermissionsTest, TheNotificationCommandsAskThroughTheSamePolicyAndKindsAreNamedRight) {
  FakeDesktop desktop;
  LoopbackServer pages;
  // This page brings its own rows: 0 asks and notifies, 1 to 3 request capture. settle() turns a
  // command's outcome into an object with "ok" or "error", so a rejected command is reported like
  // any other result. The early notify runs on load, before anything was asked.
  pages.page("/", corvel_test::test_page(R"(
    const I = window.__CORVEL_INTERNALS__;
    const call = (command, args = {}) => settle(I.invoke('plugin:notification|' + command, args));
    window.addEventListener('load', async () => report({kind: 'loaded', granted: await call('is_permission_granted'),
                                                         early: await call('notify', {title: 'Too early'})}));
    async function ask() {
      const answer = await call('request_permission');
      const shown = await call('notify', {title: 'Hello', body: 'From the engine'});
      report({kind: 'answer', answer, granted: await call('is_permission_granted'), shown});
    }
    const media = (constraints, display) => settle(display ? navigator.mediaDevices.getDisplayMedia(constraints)
                                                           : navigator.mediaDevices.getUserMedia(constraints))
        .then((r) => report({kind: 'media', ok: !!r.ok}));
  )", "<style>body{margin:0}</style><div onclick='ask()' style='height:80px'>ask</div>"
      "<div onclick='media({video: true, audio: true}, false)' style='height:80px'>camera</div>"
      "<div onclick='media({video: true}, true)' style='height:80px'>screen</div>"
      "<div onclick='media({audio: true}, false)' style='height:80px'>microphone</div>"));
  // Started directly and not through start(), because this is another binary that takes its page
  // from the environment. It can therefore use a server on any free port.
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_URL", pages.url("/")}, {"CORVEL_TEST_SCENARIO", "permissions"},
                                         {"XDG_DATA_HOME", data_.str()}, {"CORVEL_MOCK_CAPTURE_DEVICES", "1"}});
  // click_row aims at window_, which start() did not set here.
  window_ = x11::wait_for_window("Corvel Test").id;
  auto loaded = pages.wait_for("loaded");
  EXPECT_EQ(loaded["granted"]["ok"], false);
  // Without permission the command must fail with an error that names the origin, and not succeed
  // silently.
  EXPECT_EQ(loaded["early"]["error"], "notifications are not allowed for " + pages.origin()) << loaded.dump();
  click_row(0);
  ASSERT_EQ(corvel_test::atspi(app.pid(), {"press", "push button", "Allow"}).status, 0);
  auto answer = pages.wait_for("answer");
  EXPECT_EQ(answer["answer"]["ok"], "granted") << answer.dump() << app.out();
  EXPECT_EQ(answer["granted"]["ok"], true);
  EXPECT_TRUE(answer["shown"].contains("ok")) << answer.dump();
  auto [id, shown] = desktop.notification(1);
  EXPECT_EQ(shown["summary"], "Hello");
  EXPECT_EQ(shown["body"], "From the engine");
  // Each capture request reaches the policy under its own kind (and is refused by it).
  const std::pair<int, std::string> kinds[] = {
      {1, "camera-and-microphone"}, {2, "screen-capture"}, {3, "microphone"}};
  for (const auto& [row, kind] : kinds) {
    click_row(row);
    // The app prints what its policy was asked. Waiting for the whole line up to the newline ties
    // the kind to this page's origin.
    EXPECT_TRUE(app.wait_for_out("permission " + kind + " " + pages.origin() + " main 1\n")) << app.out();
    EXPECT_EQ(pages.wait_for("media")["ok"], false) << kind;
  }
}

}  // namespace
