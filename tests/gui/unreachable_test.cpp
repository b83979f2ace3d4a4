// The product when its sign-in page cannot be reached: nothing listening on its loopback port, and
// a loopback HTTPS server whose certificate is self-signed. Its ports are used by no other test.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webdriver_client.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackProxy;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

const std::string kSignIn = "http://127.0.0.1:" + std::to_string(NUVEL_UNREACHABLE_TEST_PORT) + "/";
const std::string kUnreachable = "corvel://localhost/unreachable.html";
const std::string kStarted = "page load started in `main`: ";
const std::string kFinished = "page load finished in `main`: ";

std::unique_ptr<AppProcess> start(const char* binary, const TempDir& data_home,
                                  std::map<std::string, std::string> env = {}) {
  env["XDG_DATA_HOME"] = data_home.str();
  env["G_MESSAGES_DEBUG"] = "corvel::manager::webview corvel_runtime_webkit";
  return std::make_unique<AppProcess>(binary, env);
}

// Waits until the product's output holds `steps` in this order, the first at or after `from`;
// the offset just past the last. False if the product ends first.
bool wait_in_order(AppProcess& app, size_t from, std::initializer_list<std::string> steps, size_t* end = nullptr) {
  size_t at = from;
  for (const std::string& step : steps) {
    for (;;) {
      std::string out = app.out();
      size_t found = out.find(step, at);
      if (found != std::string::npos) {
        at = found + step.size();
        break;
      }
      // Block until one more of it has been written anywhere.
      size_t seen = 0;
      for (size_t i = out.find(step); i != std::string::npos; i = out.find(step, i + step.size())) ++seen;
      if (!app.wait_for_out(step, seen + 1)) return false;
    }
  }
  if (end) *end = at;
  return true;
}

// The unreachable page, shown after the failure logged as `shown`, has loaded: its own load
// started and finished after that line. (A failed load is reported as finished too, under
// whichever address the web view names at that moment, so a finish alone says nothing.)
bool wait_for_unreachable_page(AppProcess& app, const std::string& shown, size_t times, size_t* end = nullptr) {
  if (!app.wait_for_out(shown, times)) return false;
  std::string out = app.out();
  size_t at = 0;
  for (size_t i = 0; i < times; ++i) at = out.find(shown, i == 0 ? 0 : at + shown.size());
  return wait_in_order(app, at, {shown, kStarted + kUnreachable, kFinished + kUnreachable}, end);
}

// Presses Return in the product's window, as a person would on the focused Retry button. Weston
// gives the keyboard to the window that opened last, and takes its keys from the X server.
void press_return(AppProcess& app) {
  if (corvel_test::wayland_lane()) {
    auto seen = corvel_test::atspi(app.pid(), {"find", "frame", "Nuvel Auth", "push button", "Retry"});
    ASSERT_EQ(seen.status, 0) << seen.output;
    x11::xdotool("key Return");
    return;
  }
  x11::xdotool("windowfocus --sync " + std::to_string(x11::wait_for_window("Nuvel Auth").id) + " key Return");
}

int close_and_wait(AppProcess& app) {
  corvel_test::close_window(app.pid(), "Nuvel Auth");
  return app.wait();
}

TEST(Unreachable, NothingListeningShowsTheProductsPageAndRetryLoadsTheSignInPageInItsPlace) {
  TempDir data_home;
  auto app = start(NUVEL_UNREACHABLE_BINARY, data_home);
  const std::string shown = "showing " + kUnreachable + "?problem=network&address=http%3A%2F%2F127.0.0.1%3A" +
                            std::to_string(NUVEL_UNREACHABLE_TEST_PORT) + "%2F";
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown, 1)) << app->out() << app->err();
  x11::screenshot(corvel_test::wayland_lane() ? "/tmp/nuvel-unreachable-wayland.png" : "/tmp/nuvel-unreachable.png");

  // A retry that fails again shows the page again, in the same place of the history.
  press_return(*app);
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown, 2)) << app->out() << app->err();

  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in', history: history.length, "
                                           "href: location.href});"));
  press_return(*app);
  nlohmann::json signed_in = server->wait_for("signed-in");
  EXPECT_EQ(signed_in["href"], kSignIn);
  // The sign-in page took the unreachable page's place: it is the only entry.
  EXPECT_EQ(signed_in["history"], 1);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

TEST(Unreachable, BackAndForwardPassTheUnreachablePageWithoutStandingInForTheFailedAddress) {
  CORVEL_SKIP_ON_WAYLAND("presses the pointer's back and forward buttons at X11 window coordinates");
  TempDir data_home;
  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  // A port that was free a moment ago: nothing listens on it.
  const std::string dead_url = "http://127.0.0.1:" + std::to_string(corvel_test::free_loopback_port()) + "/away";
  // Shown again from the page cache on the way back, so it reports on every showing. It leaves for
  // the dead address only once its first report is in: leaving cancels a report still on its way.
  server->page("/", corvel_test::test_page("addEventListener('pageshow', async () => {"
                                           "  const first = history.length === 1;"
                                           "  await report({kind: 'home', history: history.length});"
                                           "  if (first) location.href = " +
                                           nlohmann::json(dead_url).dump() + ";});"));
  auto app = start(NUVEL_UNREACHABLE_BINARY, data_home);
  EXPECT_EQ(server->wait_for("home")["history"], 1);
  ASSERT_TRUE(wait_for_unreachable_page(*app, "showing " + kUnreachable, 1)) << app->out() << app->err();
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");

  // The mouse's back button returns to the sign-in page; forward comes back to the unreachable page.
  x11::xdotool("mousemove --window " + std::to_string(window.id) + " 240 400 click 8");
  EXPECT_EQ(server->wait_for("home")["history"], 2);
  const size_t back_at_home = app->out().size();
  x11::xdotool("mousemove --window " + std::to_string(window.id) + " 240 400 click 9");
  ASSERT_TRUE(wait_in_order(*app, back_at_home, {kFinished + kUnreachable})) << app->out() << app->err();
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// While it shows, the page tries again by itself: after 5 s, then twice as long after each of its
// own tries that failed; the server coming back brings the sign-in page without a click.
TEST(Unreachable, ThePageTriesAgainByItselfWaitingLongerEachTimeUntilTheServerIsBack) {
  TempDir data_home;
  auto app = start(NUVEL_UNREACHABLE_BINARY, data_home, {{"LANGUAGE", "en"}});
  const std::string shown = "showing " + kUnreachable + "?problem=network&address=http%3A%2F%2F127.0.0.1%3A" +
                            std::to_string(NUVEL_UNREACHABLE_TEST_PORT) + "%2F&retry-in=";
  size_t first_shown = 0;
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown + "5", 1, &first_shown)) << app->out() << app->err();
  auto said = corvel_test::atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", "Cannot reach the sign-in page"});
  EXPECT_EQ(said.status, 0) << said.output;
  x11::screenshot(corvel_test::wayland_lane() ? "/tmp/nuvel-retrying-wayland.png" : "/tmp/nuvel-retrying.png");
  // Its own try failed: the next one waits twice as long.
  ASSERT_TRUE(wait_in_order(*app, first_shown, {shown + "10"}))
      << app->out() << app->err();

  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in', history: history.length});"));
  EXPECT_EQ(server->wait_for("signed-in")["history"], 1);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kNetworkMonitor = "org.freedesktop.portal.NetworkMonitor";
constexpr const char* kNetworkMonitorXml =
    "<node><interface name='org.freedesktop.portal.NetworkMonitor'>"
    "<method name='GetAvailable'><arg type='b' direction='out'/></method>"
    "<method name='GetMetered'><arg type='b' direction='out'/></method>"
    "<method name='GetConnectivity'><arg type='u' direction='out'/></method>"
    "<signal name='changed'><arg type='b'/></signal>"
    "</interface>"
    "<interface name='org.freedesktop.portal.ProxyResolver'>"
    "<method name='Lookup'><arg type='s' direction='in'/><arg type='as' direction='out'/></method>"
    "</interface></node>";

GVariant* call_bus(GDBusConnection* connection, const char* method, GVariant* args) {
  return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                     nullptr);
}

// The desktop portal's network monitor on the test's session bus: GIO's portal monitor (chosen
// with GIO_USE_NETWORK_MONITOR=portal and GTK_USE_PORTAL=1) asks it and hears its changes. With
// portals in use the web engine also asks the portal for proxies: it answers "direct".
class FakeNetworkPortal {
 public:
  FakeNetworkPortal() : thread_([this] { run(); }) { ready_.get_future().wait(); }
  ~FakeNetworkPortal() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return FALSE;
        },
        loop_);
    thread_.join();
  }

  // The network comes back (or goes), as the portal reports it.
  void set_available(bool available) {
    available_ = available;
    GError* error = nullptr;
    if (!g_dbus_connection_emit_signal(connection_, nullptr, kPortalPath, kNetworkMonitor, "changed",
                                       g_variant_new("(b)", available), &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
  }

 private:
  void run() {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection_ = address ? g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error) : nullptr;
    g_free(address);
    if (!connection_) throw std::runtime_error(error->message);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kNetworkMonitorXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeNetworkPortal::on_call, nullptr, nullptr, {}};
    for (int i = 0; i < 2; ++i) {
      registrations_[i] = g_dbus_connection_register_object(connection_, kPortalPath, node->interfaces[i], &vtable,
                                                            this, nullptr, nullptr);
    }
    g_dbus_node_info_unref(node);
    // 4: do not queue; the reply 1: now the primary owner.
    GVariant* reply = call_bus(connection_, "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u));
    guint32 result = 0;
    if (reply) g_variant_get(reply, "(u)", &result), g_variant_unref(reply);
    EXPECT_EQ(result, 1u);
    ready_.set_value();
    g_main_loop_run(loop_);
    for (guint registration : registrations_) g_dbus_connection_unregister_object(connection_, registration);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                      GDBusMethodInvocation* invocation, gpointer self) {
    auto* portal = static_cast<FakeNetworkPortal*>(self);
    if (g_str_equal(method, "Lookup")) {
      const gchar* direct[] = {"direct://", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", direct));
    } else if (g_str_equal(method, "GetConnectivity")) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", portal->available_ ? 4u : 1u));
    } else if (g_str_equal(method, "GetMetered")) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", gboolean(portal->available_.load())));
    }
  }

  std::atomic<bool> available_{false};
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint registrations_[2] = {0, 0};
  std::promise<void> ready_;
  std::thread thread_;
};

TEST(Unreachable, TheSignInPageLoadsByItselfWhenTheNetworkMonitorReportsTheNetworkBack) {
  FakeNetworkPortal portal;
  TempDir data_home;
  auto app =
      start(NUVEL_UNREACHABLE_BINARY, data_home, {{"GIO_USE_NETWORK_MONITOR", "portal"}, {"GTK_USE_PORTAL", "1"}});
  // The product watches the network from the failure on, before it names the page to show.
  ASSERT_TRUE(wait_for_unreachable_page(*app, "showing " + kUnreachable, 1)) << app->out() << app->err();

  std::unique_ptr<LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_UNREACHABLE_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in', history: history.length});"));
  portal.set_available(true);
  EXPECT_EQ(server->wait_for("signed-in")["history"], 1);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// A self-signed certificate for 127.0.0.1, made with openssl.
GTlsCertificate* self_signed_certificate(const TempDir& dir) {
  const std::string key = (dir.path() / "key.pem").string();
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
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
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown, 1)) << app->out() << app->err();
  x11::screenshot("/tmp/nuvel-certificate.png");
  // No request ever got past the handshake, so nothing of the page was served or shown.
  EXPECT_EQ(server->requests(), 0u);

  // Trying again meets the same certificate and the same refusal.
  press_return(*app);
  ASSERT_TRUE(app->wait_for_out(shown, 2)) << app->out() << app->err();
  EXPECT_EQ(server->requests(), 0u);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// The product (built for its default secure address) behind a proxy that refuses to connect to
// it, as a corporate proxy does for a host it does not allow; the proxy is taken from the
// environment, as a desktop session sets it.
TEST(Unreachable, AProxyRefusingTheConnectionShowsThePageNamingTheProxyAndRetryAsksItAgain) {
  LoopbackProxy proxy("502 Bad Gateway");
  TempDir data_home;
  auto app = start(NUVEL_REMOTE_TEST_BINARY, data_home,
                   {{"https_proxy", proxy.url()}, {"http_proxy", proxy.url()}, {"no_proxy", ""}});
  const std::string shown = "showing " + kUnreachable + "?problem=proxy&proxy=http%3A%2F%2F127.0.0.1%3A" +
                            std::to_string(proxy.port()) + "&status=502&address=https%3A%2F%2Fauth.nuvel.com%2F";
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown, 1)) << app->out() << app->err();
  EXPECT_TRUE(proxy.wait_for_request("CONNECT auth.nuvel.com:443 "));
  x11::screenshot("/tmp/nuvel-proxy-refused.png");

  // Retry goes through the proxy again, and meets the same refusal.
  const size_t asked = proxy.requests().size();
  press_return(*app);
  ASSERT_TRUE(wait_for_unreachable_page(*app, shown, 2)) << app->out() << app->err();
  EXPECT_GT(proxy.requests().size(), asked);
  EXPECT_EQ(close_and_wait(*app), 0) << app->err();
}

// The product's own page speaks the user's language where it has a catalogue for it, English
// otherwise, as a screen reader reads it. (WebKit tells a page only the first of the user's
// languages.)
TEST(Unreachable, ThePageSpeaksTheUsersLanguage) {
  struct Case {
    const char* language;  // LANGUAGE, as the desktop sets it
    const char* heading;
    const char* button;
  };
  const Case cases[] = {
      {"de", "Die Anmeldeseite ist nicht erreichbar", "Erneut versuchen"},
      {"fr_CA:fr", "Impossible d’atteindre la page de connexion", "Réessayer"},
      {"sv", "Cannot reach the sign-in page", "Retry"},
      {"en:de", "Cannot reach the sign-in page", "Retry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TempDir data_home;
    auto app = start(NUVEL_UNREACHABLE_BINARY, data_home, {{"LANGUAGE", c.language}});
    ASSERT_TRUE(wait_for_unreachable_page(*app, "showing " + kUnreachable, 1)) << app->out() << app->err();
    auto seen = corvel_test::atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", c.heading,
                                                "push button", c.button});
    EXPECT_EQ(seen.status, 0) << seen.output;
    if (std::string(c.language) == "de") {
      x11::screenshot(corvel_test::wayland_lane() ? "/tmp/nuvel-unreachable-de-wayland.png" : "/tmp/nuvel-unreachable-de.png");
    }
    EXPECT_EQ(close_and_wait(*app), 0) << app->err();
  }
}

}  // namespace
