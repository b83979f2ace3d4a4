// The product when its sign-in page cannot be reached: nothing listening on its loopback port, and
// a loopback HTTPS server whose certificate is self-signed. Its ports are used by no other test.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webdriver_client.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

const std::string kSignIn = "http://127.0.0.1:" + std::to_string(NUVEL_UNREACHABLE_TEST_PORT) + "/";
const std::string kUnreachable = "corvel://localhost/unreachable.html";
const std::string kFinished = "page load finished in `main`: ";

std::unique_ptr<AppProcess> start(const char* binary, const TempDir& data_home) {
  return std::make_unique<AppProcess>(
      binary, std::map<std::string, std::string>{{"XDG_DATA_HOME", data_home.str()},
                                                 {"G_MESSAGES_DEBUG", "corvel::manager::webview corvel_runtime_webkit"}});
}

// Presses Return in the window, as a person would on the focused Retry button.
void press_return(unsigned long window) {
  x11::xdotool("windowfocus --sync " + std::to_string(window) + " key Return");
}

int close_and_wait(AppProcess& app) {
  x11::request_close(x11::wait_for_window("Nuvel Auth").id);
  return app.wait();
}

TEST(Unreachable, NothingListeningShowsTheProductsPageAndRetryLoadsTheSignInPageInItsPlace) {
  TempDir data_home;
  auto app = start(NUVEL_UNREACHABLE_BINARY, data_home);
  const std::string shown = "showing " + kUnreachable + "?problem=network&address=http%3A%2F%2F127.0.0.1%3A" +
                            std::to_string(NUVEL_UNREACHABLE_TEST_PORT) + "%2F";
  ASSERT_TRUE(app->wait_for_out(shown)) << app->out() << app->err();
  ASSERT_TRUE(app->wait_for_out(kFinished + kUnreachable)) << app->out() << app->err();
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  x11::screenshot("/tmp/nuvel-unreachable.png");

  // A retry that fails again shows the page again, in the same place of the history. The failed
  // load is reported as finished too, under the address on show; then the new page finishes.
  press_return(window.id);
  ASSERT_TRUE(app->wait_for_out(shown, 2)) << app->out() << app->err();
  ASSERT_TRUE(app->wait_for_out(kFinished + kUnreachable, 3)) << app->out() << app->err();

  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in', history: history.length, "
                                           "href: location.href});"));
  press_return(window.id);
  nlohmann::json signed_in = server->wait_for("signed-in");
  EXPECT_EQ(signed_in["href"], kSignIn);
  // The sign-in page took the unreachable page's place: it is the only entry.
  EXPECT_EQ(signed_in["history"], 1);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

TEST(Unreachable, BackAndForwardPassTheUnreachablePageWithoutStandingInForTheFailedAddress) {
  TempDir data_home;
  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  // A port that was free a moment ago: nothing listens on it.
  const std::string dead_url = "http://127.0.0.1:" + std::to_string(corvel_test::free_loopback_port()) + "/away";
  // Shown again from the page cache on the way back, so it reports on every showing.
  server->page("/", corvel_test::test_page(
                        "addEventListener('pageshow', () => report({kind: 'home', history: history.length}));"
                        "if (history.length === 1) addEventListener('load', () => location.href = " +
                        nlohmann::json(dead_url).dump() + ");"));
  auto app = start(NUVEL_UNREACHABLE_BINARY, data_home);
  EXPECT_EQ(server->wait_for("home")["history"], 1);
  ASSERT_TRUE(app->wait_for_out(kFinished + kUnreachable)) << app->out() << app->err();
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");

  // The mouse's back button returns to the sign-in page; forward comes back to the unreachable page.
  x11::xdotool("mousemove --window " + std::to_string(window.id) + " 240 400 click 8");
  EXPECT_EQ(server->wait_for("home")["history"], 2);
  x11::xdotool("mousemove --window " + std::to_string(window.id) + " 240 400 click 9");
  ASSERT_TRUE(app->wait_for_out(kFinished + kUnreachable, 2)) << app->out() << app->err();
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// A self-signed certificate for 127.0.0.1, made with openssl.
GTlsCertificate* self_signed_certificate(const TempDir& dir) {
  const std::string key = (dir.path() / "key.pem").string();
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                              "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                              " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
  if (!certificate) throw std::runtime_error(error->message);
  return certificate;
}

TEST(Unreachable, ASelfSignedCertificateShowsItsProblemAndNothingOfThePage) {
  TempDir data_home, keys;
  GTlsCertificate* certificate = self_signed_certificate(keys);
  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_TLS_TEST_PORT, certificate);
  g_object_unref(certificate);
  server->page("/", corvel_test::test_page("report({kind: 'served'});", "<h1>Served content</h1>"));
  auto app = start(NUVEL_LOOPBACK_TLS_BINARY, data_home);
  const std::string shown = "showing " + kUnreachable + "?problem=certificate&certificate=unknown-ca&address=";
  ASSERT_TRUE(app->wait_for_out(shown)) << app->out() << app->err();
  ASSERT_TRUE(app->wait_for_out(kFinished + kUnreachable)) << app->out() << app->err();
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  x11::screenshot("/tmp/nuvel-certificate.png");
  // No request ever got past the handshake, so nothing of the page was served or shown.
  EXPECT_EQ(server->requests(), 0u);

  // Trying again meets the same certificate and the same refusal.
  press_return(window.id);
  ASSERT_TRUE(app->wait_for_out(shown, 2)) << app->out() << app->err();
  EXPECT_EQ(server->requests(), 0u);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

}  // namespace
