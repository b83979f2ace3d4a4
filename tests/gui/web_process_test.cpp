// A page whose web process ends (kill -9, as the out-of-memory killer does): the engine releases
// what the dead page held and brings the page back; the product shows its own page when it keeps
// happening. The web process is found below the application in the process tree.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER
#endif
#endif

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;
using namespace std::chrono_literals;

// The web process now running the application's page, other than `dead` (one killed a moment
// ago may still be listed until it is reaped). Fails naming what it last saw.
int wait_for_web_process(AppProcess& app, int dead = 0) {
  std::vector<int> seen;
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
    seen = corvel_test::descendants_named(app.pid(), "WebKitWebProcess");
    for (int pid : seen) {
      if (pid != dead) return pid;
    }
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << "no web process below " << app.pid() << " after 30 s; saw " << seen.size();
  return 0;
}

nlohmann::json wait_for_report(LoopbackServer& server, AppProcess& app, const std::string& kind) {
  std::optional<nlohmann::json> report = server.wait_for(kind, 30s);
  if (!report) {
    ADD_FAILURE() << "no report " << kind << " after 30 s\n" << app.out() << app.err();
    return {};
  }
  return *report;
}

// Each showing of the page listens for an event, leaves a call unanswered for ever, and reports
// what the engine holds for it and an answered call.
constexpr const char* kHoldingPage = R"(
  const I = window.__CORVEL_INTERNALS__;
  (async () => {
    await I.invoke('plugin:event|listen', {event: 'probe', target: {kind: 'Any'},
                                           handler: I.transformCallback(() => {})});
    I.invoke('plugin:test|hold', {});
    const listeners = await I.invoke('plugin:test|listeners', {});
    const echo = await I.invoke('plugin:test|echo', {n: 7});
    report({kind: 'shown', listeners, echo});
  })();
)";

TEST(WebProcess, AKilledWebProcessIsReplacedAndThePageAnswersWhileNothingOfTheDeadPagesPiles) {
  LoopbackServer server;
  TempDir data;
  server.page("/", corvel_test::test_page(kHoldingPage));
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()},
                                         {"G_MESSAGES_DEBUG", "corvel::manager::webview"}});
  nlohmann::json first = wait_for_report(server, app, "shown");
  EXPECT_EQ(first["listeners"], 1);
  EXPECT_EQ(first["echo"]["payload"], (nlohmann::json{{"n", 7}}));

  int web_process = 0;
  long resident_after_five = 0;
  for (int kill_count = 1; kill_count <= 20; ++kill_count) {
    web_process = wait_for_web_process(app, web_process);
    ASSERT_NE(web_process, 0);
    ASSERT_EQ(kill(web_process, SIGKILL), 0);
    nlohmann::json shown = wait_for_report(server, app, "shown");
    ASSERT_FALSE(shown.is_null()) << "after kill " << kill_count;
    // The dead page's subscription went with it: only the new page's own is held.
    EXPECT_EQ(shown["listeners"], 1) << "after kill " << kill_count;
    EXPECT_EQ(shown["echo"]["payload"], (nlohmann::json{{"n", 7}})) << "after kill " << kill_count;
    if (kill_count == 5) resident_after_five = corvel_test::resident_kb(app.pid());
  }
  // Twenty dead pages' calls, subscriptions and requests would show; a few MB is the allocator's.
  // Under AddressSanitizer freed memory is held back on purpose, and LeakSanitizer reports leaks.
#if !defined(UNDER_ADDRESS_SANITIZER)
  const long growth = corvel_test::resident_kb(app.pid()) - resident_after_five;
  EXPECT_LT(growth, 16 * 1024) << "kB grown from kill 5 to kill 20";
#else
  (void)resident_after_five;
#endif
  EXPECT_NE(app.err().find("the web process of `main` crashed while it showed " + server.url("/") + "; reloading it"),
            std::string::npos)
      << app.err();
  app.terminate();
  app.wait();
}

// Waits for a mapped window with this title; fails naming it after 40 s.
std::optional<x11::WindowInfo> wait_for_window(const std::string& title) {
  for (auto until = std::chrono::steady_clock::now() + 40s; std::chrono::steady_clock::now() < until;) {
    if (auto found = x11::find_window(title)) return found;
    std::this_thread::sleep_for(50ms);
  }
  ADD_FAILURE() << "no window titled \"" << title << "\" after 40 s";
  return std::nullopt;
}

bool wait_until_gone(const std::string& title) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
    if (!x11::find_window(title)) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// The page asks for a busy loop (through a command that evaluates it) while /spin says so.
constexpr const char* kSpinningPage = R"(
  const I = window.__CORVEL_INTERNALS__;
  (async () => {
    const echo = await I.invoke('plugin:test|echo', {n: 1});
    await report({kind: 'shown', echo});
    if ((await (await fetch('/spin')).text()) === 'yes') I.invoke('plugin:test|spin', {});
  })();
)";
const std::string kNotResponding = "Corvel Test's page is not responding";

TEST(WebProcess, APageThatStopsAnsweringGetsTheDialogWhoseReloadBringsBackAPageThatAnswers) {
  LoopbackServer server;
  TempDir data;
  server.page("/", corvel_test::test_page(kSpinningPage));
  server.page("/spin", "yes", "text/plain");
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()}});
  wait_for_report(server, app, "shown");
  std::optional<x11::WindowInfo> window = wait_for_window("Corvel Test");
  ASSERT_TRUE(window);
  // WebKit finds a web process unresponsive when it does not take what is sent to it, as a
  // person's key presses: they click and type now and then while waiting.
  std::optional<x11::WindowInfo> dialog;
  for (auto until = std::chrono::steady_clock::now() + 60s; !dialog && std::chrono::steady_clock::now() < until;) {
    x11::xdotool("mousemove --window " + std::to_string(window->id) + " 100 100 click 1 key a");
    std::this_thread::sleep_for(1s);
    dialog = x11::find_window(kNotResponding);
  }
  ASSERT_TRUE(dialog) << "no window titled \"" << kNotResponding << "\" after 60 s\n" << app.err();
  EXPECT_EQ(dialog->transient_for, window->id);
  x11::screenshot("/tmp/corvel-not-responding.png");

  server.page("/spin", "no", "text/plain");
  x11::xdotool("windowfocus --sync " + std::to_string(dialog->id) + " key alt+r");
  nlohmann::json shown = wait_for_report(server, app, "shown");
  EXPECT_EQ(shown["echo"]["payload"], (nlohmann::json{{"n", 1}}));
  EXPECT_TRUE(wait_until_gone(kNotResponding));
  EXPECT_NE(app.err().find("the web process of `main` was stopped by the application"), std::string::npos)
      << app.err();
  app.terminate();
  app.wait();
}

// The page holds its main thread in synchronous requests while /spin says so, without ever
// returning to its event loop, and answers again once it says otherwise.
constexpr const char* kHeldPage = R"(
  (async () => {
    await report({kind: 'freezing'});
    const held = () => {
      const request = new XMLHttpRequest();
      request.open('GET', '/spin', false);
      request.send();
      return request.responseText === 'yes';
    };
    while (held()) {
      for (const until = Date.now() + 100; Date.now() < until;) {}
    }
    report({kind: 'answering'});
  })();
)";

TEST(WebProcess, APageFrozenWhileTheUserOnlyClicksGetsTheDialogWhichGoesWhenThePageAnswers) {
  LoopbackServer server;
  TempDir data;
  server.page("/", corvel_test::test_page(kHeldPage));
  server.page("/spin", "yes", "text/plain");
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_URL", server.url("/")}, {"XDG_DATA_HOME", data.str()}});
  wait_for_report(server, app, "freezing");
  std::optional<x11::WindowInfo> window = wait_for_window("Corvel Test");
  ASSERT_TRUE(window);
  // One click on the dead page, as on a Sign In button that does nothing; no key is pressed.
  x11::xdotool("mousemove --window " + std::to_string(window->id) + " 100 100 click 1");
  std::optional<x11::WindowInfo> dialog = wait_for_window(kNotResponding);
  ASSERT_TRUE(dialog) << app.err();
  EXPECT_EQ(dialog->transient_for, window->id);

  server.page("/spin", "no", "text/plain");
  EXPECT_TRUE(wait_until_gone(kNotResponding)) << "the dialog stayed after the page answered";
  wait_for_report(server, app, "answering");
  app.terminate();
  app.wait();
}

TEST(WebProcess, TheProductReloadsOnceThenShowsItsStoppedPageWhoseReloadBringsTheSignInPageBack) {
  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  // Never from a cache: each load of the sign-in page is the page as the test last set it.
  const std::map<std::string, std::string> no_store{{"Cache-Control", "no-store"}};
  server->page("/", corvel_test::test_page("report({kind: 'signed-in', history: history.length});"), "text/html",
               no_store);
  TempDir data;
  AppProcess app(NUVEL_LOOPBACK_BINARY,
                 {{"XDG_DATA_HOME", data.str()}, {"G_MESSAGES_DEBUG", "corvel::manager::webview"}});
  EXPECT_EQ(wait_for_report(*server, app, "signed-in")["history"], 1);

  // The first time, the page is back at once.
  int web_process = wait_for_web_process(app);
  ASSERT_EQ(kill(web_process, SIGKILL), 0);
  EXPECT_EQ(wait_for_report(*server, app, "signed-in")["history"], 1);

  // Again within the minute: the product's own page says so.
  web_process = wait_for_web_process(app, web_process);
  ASSERT_EQ(kill(web_process, SIGKILL), 0);
  const std::string stopped = "page load finished in `main`: corvel://localhost/stopped.html?reason=crash&address=" +
                              std::string("http%3A%2F%2F127.0.0.1%3A") + std::to_string(NUVEL_TEST_PORT) + "%2F";
  ASSERT_TRUE(app.wait_for_out(stopped)) << app.out() << app.err();
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  x11::screenshot("/tmp/nuvel-stopped.png");

  // Return presses Reload; the sign-in page takes the stopped page's place in the history, so
  // going back from it leads to the sign-in page as it was before, not to the stopped page.
  // It goes back only once its report is in: leaving cancels a report still on its way.
  server->page("/", corvel_test::test_page("report({kind: 'signed-in-again', history: history.length}).then(() => {"
                                          "  if (history.length === 2 && !sessionStorage.back) {"
                                          "    sessionStorage.back = '1'; history.back(); }});"),
               "text/html", no_store);
  x11::xdotool("windowfocus --sync " + std::to_string(window.id) + " key Return");
  EXPECT_EQ(wait_for_report(*server, app, "signed-in-again")["history"], 2);
  EXPECT_EQ(wait_for_report(*server, app, "signed-in-again")["history"], 2);
  app.terminate();
  app.wait();
}

}  // namespace
