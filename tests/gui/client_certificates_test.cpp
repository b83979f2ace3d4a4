// A sign-in server that requires a certificate of the user's (mutual TLS): the product asks which
// one in its chooser, a token's PIN in a dialog, and shows its own page when none is given. The
// server is a loopback HTTPS server signed by a test authority, which the product trusts because
// the test runs it with the system's list of authorities replaced by one that has the test's
// added (a private mount namespace). The certificates are on a SoftHSM token that p11-kit finds,
// and in files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

const std::string kSite = "127.0.0.1:" + std::to_string(NUVEL_TLS_TEST_PORT);
const std::string kSignIn = "https://" + kSite + "/";
const std::string kFinished = "page load finished in `main`: ";
const std::string kChooser = "Choose a certificate";
const std::string kPin = "Token PIN";
const std::string kNeedsCertificate = "corvel://localhost/unreachable.html?problem=client-certificate";

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The certificates, the token and the server, made once for every case.
class ClientCertificates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new TempDir;
    auto made = corvel_test::run_command(std::string(CORVEL_SOURCE_DIR) + "/tests/support/client_certificate_pki.sh " +
                                         pki_->str());
    ASSERT_EQ(made.status, 0) << made.output;
    server_ = new AppProcess("/usr/bin/python3", {},
                             {std::string(CORVEL_SOURCE_DIR) + "/tests/support/mutual_tls_server.py",
                              std::to_string(NUVEL_TLS_TEST_PORT), file("server.pem"), file("server.key"),
                              file("ca.pem")});
    ASSERT_TRUE(server_->wait_for_out("listening")) << server_->err();
  }
  static void TearDownTestSuite() {
    if (server_) server_->terminate();
    if (server_) server_->wait();
    delete server_;
    delete pki_;
  }

  static std::string file(const std::string& name) { return (pki_->path() / name).string(); }

  // The product for the loopback HTTPS address, trusting the test authority.
  std::unique_ptr<AppProcess> start(const TempDir& data_home) {
    // A private mount namespace shows this process and its children (the web engine's network
    // process) the list of authorities with the test's in it. Without root, a user namespace
    // allows the mount.
    std::vector<std::string> args = {"--mount", "--propagation", "private"};
    if (geteuid() != 0) args.push_back("--map-root-user");
    for (std::string arg : {"sh", "-c", "mount --bind \"$0\" /etc/ssl/certs/ca-certificates.crt && exec \"$1\""})
      args.push_back(arg);
    args.push_back(file("bundle.pem"));
    args.push_back(NUVEL_LOOPBACK_TLS_BINARY);
    return std::make_unique<AppProcess>("/usr/bin/unshare",
                                        std::map<std::string, std::string>{
                                            {"XDG_DATA_HOME", data_home.str()},
                                            {"SOFTHSM2_CONF", file("softhsm2.conf")},
                                            {"G_MESSAGES_DEBUG", "corvel::manager::webview corvel_runtime_webkit"},
                                        },
                                        args);
  }

  // Waits until the server has seen a request with this certificate's subject once more than
  // `before` times.
  void expect_signed_in_as(AppProcess& app, const std::string& name, size_t before) {
    EXPECT_TRUE(server_->wait_for_out("subject: commonName=" + name, before + 1))
        << "the server saw: " << server_->out() << server_->err() << "; the product wrote: " << app.out() << app.err();
    EXPECT_TRUE(app.wait_for_out(kFinished + kSignIn)) << app.out() << app.err();
  }
  static size_t seen(const std::string& name) { return occurrences(server_->out(), "subject: commonName=" + name); }

  static void keys(const x11::WindowInfo& window, const std::string& keys) {
    x11::xdotool("windowfocus --sync " + std::to_string(window.id) + " " + keys);
  }

  // Adds a certificate file through "Add from file...", typing its path into the file chooser.
  static void add_from_file(const x11::WindowInfo& chooser, const std::string& path) {
    keys(chooser, "key alt+a");
    x11::WindowInfo files = x11::wait_for_window("Add a certificate");
    // Keys typed as the location field opens can be lost: the field first, then the path.
    keys(files, "key ctrl+l");
    keys(files, "type --delay 10 " + path);
    // The chooser takes a typed path once it has looked at its folder, which it does in the
    // background: until then Return does nothing, so it is pressed until the chooser goes.
    corvel_test::eventually(
        "the file chooser to take the typed path " + path,
        [&] {
          x11::xdotool("key Return");
          return !x11::find_window("Add a certificate");
        },
        [](bool gone) { return gone; }, [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  }

  static void close(AppProcess& app) {
    corvel_test::close_window(app.pid(), "Nuvel Auth");
    EXPECT_EQ(app.wait(), 0) << app.err();
  }

  static inline TempDir* pki_ = nullptr;
  static inline AppProcess* server_ = nullptr;
  friend std::string server_out();
};

std::string server_out() { return ClientCertificates::server_ ? ClientCertificates::server_->out() + ClientCertificates::server_->err() : ""; }

std::string server_out();

// The product's dialog with this title; one that does not come fails with what the product wrote.
x11::WindowInfo dialog(AppProcess& app, const std::string& title) {
  try {
    return x11::wait_for_window(title);
  } catch (const corvel_test::WaitTimedOut& timed_out) {
    throw corvel_test::WaitTimedOut(std::string(timed_out.what()) + "; the product wrote: " + app.out() + app.err() +
                                    "; the server wrote: " + server_out());
  }
}

// A new mapped window with this title, other than `old`.
x11::WindowInfo wait_for_new_window(const std::string& title, unsigned long old) {
  return corvel_test::eventually(
             "a new window titled \"" + title + "\"", [&] { return x11::find_window(title); },
             [&](const std::optional<x11::WindowInfo>& found) { return found && found->id != old; })
      .value();
}

TEST_F(ClientCertificates, ATokensCertificateIsChosenWithReturnAndItsPinTypedAfterAWrongOne) {
  TempDir data_home;
  const size_t before = seen("Alice Token");
  auto app = start(data_home);
  x11::WindowInfo chooser = dialog(*app, kChooser);
  EXPECT_EQ(chooser.transient_for, x11::wait_for_window("Nuvel Auth").id);
  // It names the site, and lists the token's certificates: the expired one greyed.
  auto listed = corvel_test::atspi(app->pid(), {"find", "label", "The site " + kSite + " asks for a certificate to sign you in.",
                                                "label", "CN=Alice Token", "label", "CN=Old Token"});
  EXPECT_EQ(listed.status, 0) << listed.output;
  x11::screenshot("/tmp/nuvel-certificate-chooser.png");
  // The valid one is selected, whichever comes first.
  keys(chooser, "key Return");

  x11::WindowInfo pin = dialog(*app, kPin);
  auto named = corvel_test::atspi(
      app->pid(), {"find", "label", "Enter the PIN of \u201cCorvel Test Token\u201d to use its certificate."});
  EXPECT_EQ(named.status, 0) << named.output;
  x11::screenshot("/tmp/nuvel-certificate-pin.png");
  keys(pin, "type --delay 20 9999");
  x11::xdotool("key Return");

  // The token said no: the PIN is asked again, saying so.
  pin = wait_for_new_window(kPin, pin.id);
  auto warned = corvel_test::atspi(app->pid(), {"find", "label", "The PIN was not accepted."});
  EXPECT_EQ(warned.status, 0) << warned.output;
  x11::screenshot("/tmp/nuvel-certificate-pin-retry.png");
  keys(pin, "type --delay 20 1234");
  x11::xdotool("key Return");
  expect_signed_in_as(*app, "Alice Token", before);
  close(*app);
}

TEST_F(ClientCertificates, EscapeShowsTheNeedsACertificatePageWhichOffersTheChooserAgain) {
  TempDir data_home;
  auto app = start(data_home);
  keys(dialog(*app, kChooser), "key Escape");
  // The product's own page, told that nothing was given: an application's failure of its own kind.
  EXPECT_TRUE(app->wait_for_out("showing " + kNeedsCertificate + "&refused=0&address=https%3A%2F%2F127.0.0.1%3A" +
                                std::to_string(NUVEL_TLS_TEST_PORT) + "%2F"))
      << app->out() << app->err();
  auto page = corvel_test::atspi(app->pid(), {"find", "heading", "This sign-in needs a certificate", "push button",
                                              "Retry", "push button", "Choose a certificate"});
  ASSERT_EQ(page.status, 0) << page.output;
  x11::screenshot("/tmp/nuvel-needs-certificate.png");
  EXPECT_FALSE(x11::find_window(kChooser));

  auto pressed = corvel_test::atspi(app->pid(), {"press", "push button", "Choose a certificate"});
  ASSERT_EQ(pressed.status, 0) << pressed.output;
  keys(dialog(*app, kChooser), "key Escape");
  EXPECT_TRUE(app->wait_for_out("showing " + kNeedsCertificate, 2)) << app->out() << app->err();
  close(*app);
}

TEST_F(ClientCertificates, ACertificateTheServerRefusesShowsThePageSayingSo) {
  TempDir data_home;
  auto app = start(data_home);
  x11::WindowInfo chooser = dialog(*app, kChooser);
  add_from_file(chooser, file("eve-with-key.pem"));
  auto added = corvel_test::atspi(app->pid(), {"find", "label", "CN=Eve Stranger"});
  ASSERT_EQ(added.status, 0) << added.output;
  keys(chooser, "key alt+s");
  // The server's alert about it, not a fault of the server's certificate.
  EXPECT_TRUE(app->wait_for_out("showing " + kNeedsCertificate + "&refused=1")) << app->out() << app->err();
  auto page = corvel_test::atspi(app->pid(), {"find", "heading", "This sign-in needs a certificate"});
  ASSERT_EQ(page.status, 0) << page.output;
  x11::screenshot("/tmp/nuvel-certificate-refused.png");
  close(*app);
}

TEST_F(ClientCertificates, APasswordProtectedFileIsAddedWithItsPasswordAskedOnce) {
  TempDir data_home;
  const size_t before = seen("Bob File");
  auto app = start(data_home);
  x11::WindowInfo chooser = dialog(*app, kChooser);
  add_from_file(chooser, file("bob.p12"));
  x11::WindowInfo password = dialog(*app, "Certificate password");
  keys(password, "type --delay 10 p12-secret");
  x11::xdotool("key Return");
  // Added and selected: Return presents it.
  auto added = corvel_test::atspi(app->pid(), {"find", "label", "CN=Bob File"});
  ASSERT_EQ(added.status, 0) << added.output;
  keys(chooser, "key Return");
  expect_signed_in_as(*app, "Bob File", before);
  close(*app);
}

TEST_F(ClientCertificates, ARememberedCertificateAnswersWithoutADialogAlsoAfterARestart) {
  TempDir data_home;
  const size_t before = seen("Carol File");
  auto app = start(data_home);
  x11::WindowInfo chooser = dialog(*app, kChooser);
  add_from_file(chooser, file("carol-with-key.pem"));
  auto added = corvel_test::atspi(app->pid(), {"find", "label", "CN=Carol File"});
  ASSERT_EQ(added.status, 0) << added.output;
  keys(chooser, "key alt+r key alt+s");
  expect_signed_in_as(*app, "Carol File", before);
  close(*app);

  // Only where the certificate is was kept: its file's path, never its key.
  // The data directory of the test builds of the product, named after their identifier.
  std::ifstream kept(data_home.path() / "com.nuvel.nuvelauth.desktop" / "client-certificates");
  std::stringstream text;
  text << kept.rdbuf();
  EXPECT_EQ(text.str(), kSite + "\t" + file("carol-with-key.pem") + "\n");

  auto again = start(data_home);
  expect_signed_in_as(*again, "Carol File", before + 1);
  EXPECT_FALSE(x11::find_window(kChooser)) << "the chooser asked although a certificate was remembered";
  close(*again);

  // A remembered certificate that has gone is asked for again.
  std::filesystem::remove(file("carol-with-key.pem"));
  auto gone = start(data_home);
  keys(dialog(*gone, kChooser), "key Escape");
  EXPECT_TRUE(gone->wait_for_out("showing " + kNeedsCertificate)) << gone->out() << gone->err();
  close(*gone);
}

}  // namespace
