// A site that asks for a user name and password (401, Basic): the product asks in a dialog of its
// own, transient for its window, that a screen reader finds; the right answer shows the page, and
// Cancel shows the product's page rather than the site's empty refusal. In German under a German
// locale; with "Remember" only when a Secret Service runs, which then keeps what was typed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::atspi;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;
using namespace std::chrono_literals;

const std::string kRealm = "Staff";
const std::string kSignedIn = "<h1>Welcome</h1>";

// The texts a user sees, in one language.
struct Words {
  std::string dialog;    // the dialog's title
  std::string question;  // its message on the first request
  std::string retry;     // the part added when the last answer was refused
  std::string sign_in;   // its default button
  std::string cancel;
  std::string remember;  // the check box
  std::string heading;   // of the page after Cancel
  std::string try_again; // its button
};

const Words kEnglish{"Sign in",
                     "The site 127.0.0.1:" + std::to_string(NUVEL_TEST_PORT) +
                         " asks for a user name and password for \u201cStaff\u201d.",
                     " The last ones were not accepted.",
                     "Sign In",
                     "Cancel",
                     "Remember in the keyring",
                     "Sign-in was not given",
                     "Retry"};
const Words kGerman{"Anmelden",
                    "Die Website 127.0.0.1:" + std::to_string(NUVEL_TEST_PORT) +
                        " fragt nach Benutzername und Passwort f\u00fcr \u201eStaff\u201c.",
                    " Die letzten wurden nicht angenommen.",
                    "Anmelden",
                    "Abbrechen",
                    "Im Schl\u00fcsselbund merken",
                    "Keine Anmeldung erfolgt",
                    "Erneut versuchen"};

// Whether a program owns the Secret Service's name on the session bus now.
bool secret_service_runs() {
  auto reply = corvel_test::run_command(
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "
      "string:org.freedesktop.secrets 2>&1");
  return reply.output.find("boolean true") != std::string::npos;
}

// The desktop of these tests: a session bus of their own that can start every service of this
// machine but the Secret Service (the web engine asks for one at every sign-in, and this machine
// could start the user's own keyring daemon). A test that wants one starts it itself.
class DesktopWithoutKeyring : public ::testing::Environment {
 public:
  static inline bool ready = false;
  void SetUp() override {
    const std::string services = dir_.str() + "/services";
    const std::string config = dir_.str() + "/session.conf";
    auto copied = corvel_test::run_command(
        "mkdir -p " + services + " && for f in /usr/share/dbus-1/services/*.service; do case $(basename $f) in "
        "org.freedesktop.secrets.*|org.freedesktop.impl.portal.Secret.*|org.gnome.keyring*) ;; *) cp $f " +
        services + "/ ;; esac; done 2>&1");
    ASSERT_EQ(copied.status, 0) << copied.output;
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:tmpdir=" << dir_.str()
                          << "</listen><auth>EXTERNAL</auth><servicedir>" << services
                          << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                             "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    bus_ = std::make_unique<AppProcess>("/usr/bin/dbus-daemon", std::map<std::string, std::string>{},
                                        std::vector<std::string>{"--nofork", "--print-address=1", "--config-file=" + config});
    ASSERT_TRUE(bus_->wait_for_out("\n")) << bus_->err();
    std::string address = bus_->out();
    address.erase(address.find('\n'));
    // Before any thread of the tests runs: the programs they start inherit it.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ASSERT_FALSE(secret_service_runs());
    ready = true;
  }
  void TearDown() override {
    bus_->terminate();
    bus_->wait();
  }

 private:
  TempDir dir_;
  std::unique_ptr<AppProcess> bus_;
};

[[maybe_unused]] const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopWithoutKeyring);

class SiteCredentials : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(DesktopWithoutKeyring::ready) << "the tests' own session bus did not start";
    server_ = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
    // After the sign-in the page goes on to another one of the site, which the session's
    // credentials open unasked: a question would hold its load.
    server_->signed_in_page("/", corvel_test::test_page(R"(
      report({kind: 'signed-in'}).then(() => setTimeout(() => { location.href = '/more'; }, 0));)", kSignedIn),
                            kRealm, "alice", "s3cret");
    server_->signed_in_page("/more", corvel_test::test_page("report({kind: 'more'});", kSignedIn), kRealm, "alice",
                            "s3cret");
  }

  std::unique_ptr<AppProcess> start(std::map<std::string, std::string> env = {{"LANGUAGE", "en"}}) {
    env["XDG_DATA_HOME"] = data_.str();
    return std::make_unique<AppProcess>(NUVEL_LOOPBACK_BINARY, env);
  }

  // The dialog, found as a screen reader finds it, with its message and buttons; and on X11 as a
  // window transient for the product's.
  std::optional<x11::WindowInfo> dialog(AppProcess& app, const Words& words, bool retry = false) {
    auto found = atspi(app.pid(), {"find", "dialog", words.dialog, "label", words.question + (retry ? words.retry : ""),
                                   "push button", words.sign_in, "push button", words.cancel});
    EXPECT_EQ(found.status, 0) << found.output << app.err();
    if (found.status != 0 || corvel_test::wayland_lane()) return std::nullopt;
    std::optional<x11::WindowInfo> window = x11::find_window(words.dialog);
    std::optional<x11::WindowInfo> main = x11::find_window("Nuvel Auth");
    EXPECT_TRUE(window && main) << "the dialog's or the product's X window is missing";
    if (window && main) {
      EXPECT_EQ(window->transient_for, main->id);
    }
    return window;
  }

  // Types into the dialog's fields (the user name has the focus) and presses its default button
  // with Return; `tick_remember` ticks the check box on the way.
  void answer(const x11::WindowInfo& dialog, const std::string& user, const std::string& password,
              bool tick_remember = false) {
    x11::xdotool("windowfocus --sync " + std::to_string(dialog.id) + " type --delay 20 " + user);
    x11::xdotool("key --delay 20 Tab type --delay 20 " + password);
    if (tick_remember) x11::xdotool("key --delay 20 Tab space");
    x11::xdotool("key Return");
  }

  void cancel(const x11::WindowInfo& dialog) { x11::xdotool("windowfocus --sync " + std::to_string(dialog.id) + " key Escape"); }

  std::unique_ptr<corvel_test::LoopbackServer> server_;
  TempDir data_;
};

TEST_F(SiteCredentials, TheRightAnswerShowsThePageAndIsKeptForTheSession) {
  CORVEL_SKIP_ON_WAYLAND("types into the dialog with XTest and reads its X11 window");
  auto app = start();
  std::optional<x11::WindowInfo> first = dialog(*app, kEnglish);
  ASSERT_TRUE(first);
  // No Secret Service runs on the test's bus: nothing could keep a password beyond the session.
  auto lacks = atspi(app->pid(), {"lacks", "dialog", kEnglish.dialog, "check box", kEnglish.remember});
  EXPECT_EQ(lacks.status, 0) << lacks.output;
  x11::screenshot("/tmp/nuvel-site-credentials.png");

  answer(*first, "alice", "wrong");
  std::optional<x11::WindowInfo> again = dialog(*app, kEnglish, true);
  ASSERT_TRUE(again);
  EXPECT_GE(server_->refusals(), 2u);

  answer(*again, "alice", "s3cret");
  server_->wait_for("signed-in");
  server_->wait_for("more");
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", "Welcome"});
  EXPECT_EQ(page.status, 0) << page.output;
  app->terminate();
  app->wait();
}

TEST_F(SiteCredentials, CancelShowsTheProductsPageWhoseRetryAsksAgain) {
  CORVEL_SKIP_ON_WAYLAND("presses keys in the dialog with XTest");
  auto app = start();
  std::optional<x11::WindowInfo> first = dialog(*app, kEnglish);
  ASSERT_TRUE(first);
  cancel(*first);
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", kEnglish.heading, "push button",
                                 kEnglish.try_again});
  ASSERT_EQ(page.status, 0) << page.output << app->err();
  x11::screenshot("/tmp/nuvel-sign-in-not-given.png");

  // The page's Retry has the focus: Return asks again, and the right answer shows the site.
  x11::xdotool("windowfocus --sync " + std::to_string(x11::find_window("Nuvel Auth")->id) + " key Return");
  std::optional<x11::WindowInfo> again = dialog(*app, kEnglish);
  ASSERT_TRUE(again);
  answer(*again, "alice", "s3cret");
  server_->wait_for("signed-in");
  app->terminate();
  app->wait();
}

TEST_F(SiteCredentials, TheDialogAndThePageSpeakGermanUnderAGermanLocale) {
  CORVEL_SKIP_ON_WAYLAND("presses keys in the dialog with XTest");
  // A German locale of the test's own: gettext translates nothing under the C locale.
  TempDir locales;
  auto made = corvel_test::run_command("localedef -i de_DE -f UTF-8 " + locales.str() + "/de_DE.UTF-8 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
  auto app = start({{"LOCPATH", locales.str()}, {"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}, {"LANGUAGE", "de"}});
  std::optional<x11::WindowInfo> first = dialog(*app, kGerman);
  ASSERT_TRUE(first);
  x11::screenshot("/tmp/nuvel-site-credentials-de.png");
  cancel(*first);
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", kGerman.heading, "push button",
                                 kGerman.try_again});
  EXPECT_EQ(page.status, 0) << page.output << app->err();
  x11::screenshot("/tmp/nuvel-sign-in-not-given-de.png");
  app->terminate();
  app->wait();
}

// Last: the keyring daemon it starts owns the Secret Service name on the test's bus until it ends.
TEST_F(SiteCredentials, WithASecretServiceRememberKeepsThemInTheKeyring) {
  CORVEL_SKIP_ON_WAYLAND("types into the dialog with XTest");
  TempDir keyring;
  const std::string runtime_dir = keyring.str() + "/runtime";
  ASSERT_EQ(mkdir(runtime_dir.c_str(), 0700), 0);
  const std::map<std::string, std::string> keyring_env{{"HOME", keyring.str()},
                                                        {"XDG_DATA_HOME", keyring.str() + "/data"},
                                                        {"XDG_RUNTIME_DIR", runtime_dir}};
  // Unlocked with a password on its standard input, as a desktop's login does; the shell gives
  // the daemon its own process id, which the test ends.
  const std::string password = keyring.str() + "/password";
  std::ofstream(password) << "keyring-password";
  AppProcess daemon("/bin/sh", keyring_env,
                    {"-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < " + password});
  bool running = false;
  for (auto until = corvel_test::Clock::now() + corvel_test::patience(); !running && corvel_test::Clock::now() < until;) {
    running = secret_service_runs();
    if (!running) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(running) << "the keyring daemon did not own org.freedesktop.secrets within the tests' patience: "
                       << daemon.out() << daemon.err();

  auto app = start();
  std::optional<x11::WindowInfo> first = dialog(*app, kEnglish);
  ASSERT_TRUE(first);
  auto box = atspi(app->pid(), {"find", "dialog", kEnglish.dialog, "check box", kEnglish.remember});
  ASSERT_EQ(box.status, 0) << box.output;
  x11::screenshot("/tmp/nuvel-site-credentials-remember.png");
  answer(*first, "alice", "s3cret", true);
  server_->wait_for("signed-in");

  // The keyring has it, under the site's host, for the user who typed it.
  std::string stored;
  for (auto until = corvel_test::Clock::now() + corvel_test::patience(); corvel_test::Clock::now() < until;) {
    auto search = corvel_test::run_command("secret-tool search --all server 127.0.0.1 2>&1");
    stored = search.output;
    if (stored.find("alice") != std::string::npos) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(stored.find("alice"), std::string::npos) << "the keyring had: " << stored << app->err();
  EXPECT_NE(stored.find("s3cret"), std::string::npos) << stored;
  app->terminate();
  app->wait();
  daemon.terminate();
  daemon.wait();
}

}  // namespace
