// The runtime's own dialogs on German and French desktops: real locales (gettext ignores
// LANGUAGE under the C locale), which the test generates into a directory of its own (LOCPATH),
// so it needs no root. The product linked with the engine inside it reads the engine's texts
// under its own domain; the test application, linked to the shared library, under "corvel".
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackProxy;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;
using namespace std::chrono_literals;
using Env = std::map<std::string, std::string>;

class TranslatedDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    locales_ = std::make_unique<TempDir>();
    for (const char* locale : {"de_DE", "fr_FR"}) {
      auto made = corvel_test::run_command("localedef -i " + std::string(locale) + " -f UTF-8 '" + locales_->str() +
                                           "/" + locale + ".UTF-8' 2>&1");
      ASSERT_EQ(made.status, 0) << "localedef could not make " << locale << ".UTF-8 (Debian's package locales):\n"
                                << made.output;
    }
  }
  static void TearDownTestSuite() { locales_.reset(); }

  // A session's environment in `locale` ("de_DE.UTF-8"), and the test's own settings.
  Env session(const std::string& locale, Env extra) const {
    extra.insert({{"LOCPATH", locales_->str()},
                  {"LANG", locale},
                  {"LC_ALL", locale},
                  {"LANGUAGE", ""},
                  {"XDG_DATA_HOME", data_.str()}});
    return extra;
  }

  static inline std::unique_ptr<TempDir> locales_;
  TempDir data_;
};

// A new mapped window with this title (none other than `old`), within the tests' patience.
x11::WindowInfo new_window(const std::string& title, unsigned long old = 0) {
  return corvel_test::eventually(
             "a new window titled \"" + title + "\"",
             [&] {
               std::optional<x11::WindowInfo> found = x11::find_window(title);
               return found && found->id != old ? found : std::nullopt;
             },
             [](const std::optional<x11::WindowInfo>& found) { return found.has_value(); })
      .value();
}

TEST_F(TranslatedDesktop, TheProxyDialogAsksInTheUsersLanguageAndSaysSoWhenTheAnswerWasRefused) {
  struct Case {
    const char* locale;
    const char* title;
    const char* shot;
  };
  for (const Case& c : {Case{"de_DE.UTF-8", "Anmeldung am Proxy", "/tmp/corvel-proxy-dialog-de"},
                        Case{"fr_FR.UTF-8", "Connexion au proxy", "/tmp/corvel-proxy-dialog-fr"}}) {
    SCOPED_TRACE(c.locale);
    // Only refused answers are given, so nothing is ever relayed (port 1 would refuse it).
    LoopbackProxy proxy("alice", "s3cret", "Firmen-Proxy", 1);
    AppProcess app(NUVEL_AUTH_BINARY, session(c.locale, {{"http_proxy", proxy.url()},
                                                         {"https_proxy", proxy.url()},
                                                         {"no_proxy", ""}}));
    x11::WindowInfo dialog = new_window(c.title);
    EXPECT_EQ(dialog.transient_for, x11::wait_for_window("Nuvel Auth").id);
    x11::screenshot(std::string(c.shot) + ".png");

    // A refused answer: the dialog comes again, saying so. Escape then cancels it.
    x11::xdotool("windowfocus --sync " + std::to_string(dialog.id) + " type --delay 20 alice");
    x11::xdotool("key --delay 20 Tab type --delay 20 falsch");
    x11::xdotool("key Return");
    x11::WindowInfo again = new_window(c.title, dialog.id);
    x11::screenshot(std::string(c.shot) + "-again.png");
    x11::xdotool("windowfocus --sync " + std::to_string(again.id) + " key Escape");
    EXPECT_TRUE(x11::window_gone(c.title));
    EXPECT_EQ(proxy.admitted(), 0u);
    app.terminate();
    app.wait();
    // The next case's window is the next product's.
    EXPECT_TRUE(x11::window_gone("Nuvel Auth"));
  }
}

// The page asks for a busy loop (through a command that evaluates it) while /spin says so.
constexpr const char* kSpinningPage = R"(
  const I = window.__CORVEL_INTERNALS__;
  (async () => {
    await report({kind: 'shown'});
    if ((await (await fetch('/spin')).text()) === 'yes') I.invoke('plugin:test|spin', {});
  })();
)";

TEST_F(TranslatedDesktop, TheNotRespondingDialogNamesTheApplicationInAGermanSentenceAndReloadsByItsGermanKey) {
  LoopbackServer server;
  server.page("/", corvel_test::test_page(kSpinningPage));
  server.page("/spin", "yes", "text/plain");
  AppProcess app(CORVEL_TEST_APP_BINARY, session("de_DE.UTF-8", {{"CORVEL_TEST_URL", server.url("/")}}));
  ASSERT_TRUE(server.wait_for("shown", 30s)) << app.err();
  x11::WindowInfo window = x11::wait_for_window("Corvel Test");
  // A person clicks and types now and then while the page does not answer.
  const std::string title = "Die Seite von Corvel Test antwortet nicht";
  // The dialog comes 15 s after the web process is found unresponsive: twice the tests' patience.
  std::optional<x11::WindowInfo> dialog;
  for (auto until = corvel_test::Clock::now() + 2 * corvel_test::patience();
       !dialog && corvel_test::Clock::now() < until;) {
    x11::xdotool("mousemove --window " + std::to_string(window.id) + " 100 100 click 1 key a");
    std::this_thread::sleep_for(500ms);
    dialog = x11::find_window(title);
  }
  ASSERT_TRUE(dialog) << "no window titled \"" << title << "\" while clicking and typing into the frozen page\n"
                      << app.err();
  EXPECT_EQ(dialog->transient_for, window.id);
  x11::screenshot("/tmp/corvel-not-responding-de.png");

  server.page("/spin", "no", "text/plain");
  x11::xdotool("windowfocus --sync " + std::to_string(dialog->id) + " key alt+n");  // _Neu laden
  EXPECT_TRUE(server.wait_for("shown", 30s)) << app.err();
  EXPECT_TRUE(x11::window_gone(title));
  app.terminate();
  app.wait();
}

}  // namespace
