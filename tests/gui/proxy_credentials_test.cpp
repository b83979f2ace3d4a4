// A proxy that asks for credentials (407): the product asks the user for them in a dialog, and
// with the right ones the proxy lets the sign-in page through. The proxy is taken from the
// environment, as a desktop session sets it; it relays to the test's loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_proxy.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackProxy;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;
using namespace std::chrono_literals;

const std::string kDialog = "Proxy sign-in";

// What the proxy and the product did so far, for a failure to show.
std::string seen(LoopbackProxy& proxy, AppProcess& app) {
  std::string text = "the proxy saw:";
  for (const std::string& request : proxy.requests()) text += " [" + request + "]";
  text += x11::find_window("Nuvel Auth") ? "; the product's window is there" : "; no product window";
  return text + "; the product wrote: " + app.out() + app.err();
}

// A mapped window with this title other than `old`, within the tests' patience.
std::optional<x11::WindowInfo> wait_for_window(const std::string& title, unsigned long old = 0) {
  for (auto until = corvel_test::Clock::now() + corvel_test::patience(); corvel_test::Clock::now() < until;) {
    std::optional<x11::WindowInfo> found = x11::find_window(title);
    if (found && found->id != old) return found;
    std::this_thread::sleep_for(50ms);
  }
  ADD_FAILURE() << "no new window titled \"" << title << "\" within the tests' patience";
  return std::nullopt;
}

// Types into the dialog's fields (the user name has the focus) and presses Sign In with Return.
void answer(const x11::WindowInfo& dialog, const std::string& user, const std::string& password) {
  const std::string window = std::to_string(dialog.id);
  x11::xdotool("windowfocus --sync " + window + " type --delay 20 " + user);
  x11::xdotool("key --delay 20 Tab type --delay 20 " + password);
  x11::xdotool("key Return");
}

TEST(ProxyCredentials, TheProxysQuestionIsAskedInADialogAndTheRightAnswerLetsThePageThrough) {
  std::unique_ptr<corvel_test::LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in'});"));
  LoopbackProxy proxy("alice", "s3cret", "Corporate proxy", NUVEL_TEST_PORT);
  TempDir data;
  AppProcess app(NUVEL_LOOPBACK_BINARY, {{"XDG_DATA_HOME", data.str()},
                                         {"http_proxy", proxy.url()},
                                         {"https_proxy", proxy.url()},
                                         {"no_proxy", ""}});
  std::optional<x11::WindowInfo> dialog = wait_for_window(kDialog);
  ASSERT_TRUE(dialog) << seen(proxy, app);
  std::optional<x11::WindowInfo> window = x11::find_window("Nuvel Auth");
  ASSERT_TRUE(window);
  EXPECT_EQ(dialog->transient_for, window->id);
  x11::screenshot("/tmp/nuvel-proxy-credentials.png");

  // Wrong ones: the proxy refuses them and the dialog asks again.
  answer(*dialog, "alice", "wrong");
  ASSERT_TRUE(proxy.wait_for_request("GET http://127.0.0.1:" + std::to_string(NUVEL_TEST_PORT) + "/", 2));
  dialog = wait_for_window(kDialog, dialog->id);
  ASSERT_TRUE(dialog) << seen(proxy, app);
  EXPECT_EQ(proxy.admitted(), 0u);

  answer(*dialog, "alice", "s3cret");
  EXPECT_TRUE(server->wait_for("signed-in", 30s)) << app.err();
  EXPECT_GE(proxy.admitted(), 1u);
  app.terminate();
  app.wait();
}

// Declining the proxy's question, in each way a person closes a dialog, shows the product's page
// saying so, never a white window.
TEST(ProxyCredentials, DecliningTheQuestionShowsThePageSayingSo) {
  struct Case {
    const char* way;
    std::function<void(AppProcess&, const x11::WindowInfo&)> decline;
  };
  const Case cases[] = {
      {"Escape",
       [](AppProcess&, const x11::WindowInfo& dialog) {
         x11::xdotool("windowfocus --sync " + std::to_string(dialog.id) + " key Escape");
       }},
      {"Cancel",
       [](AppProcess&, const x11::WindowInfo& dialog) {
         x11::xdotool("windowfocus --sync " + std::to_string(dialog.id) + " key alt+c");
       }},
      {"the window frame's close",
       [](AppProcess& app, const x11::WindowInfo&) { corvel_test::close_window(app.pid(), kDialog); }},
  };
  std::unique_ptr<corvel_test::LoopbackServer> server = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  server->page("/", corvel_test::test_page("report({kind: 'signed-in'});"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    LoopbackProxy proxy("alice", "s3cret", "Corporate proxy", NUVEL_TEST_PORT);
    TempDir data;
    AppProcess app(NUVEL_LOOPBACK_BINARY, {{"XDG_DATA_HOME", data.str()},
                                           {"http_proxy", proxy.url()},
                                           {"https_proxy", proxy.url()},
                                           {"no_proxy", ""},
                                           {"LANGUAGE", "en"},
                                           {"G_MESSAGES_DEBUG", "corvel_runtime_webkit"}});
    std::optional<x11::WindowInfo> dialog = wait_for_window(kDialog);
    ASSERT_TRUE(dialog) << seen(proxy, app);
    c.decline(app, *dialog);
    ASSERT_TRUE(app.wait_for_out("; showing corvel://localhost/unreachable.html?problem=proxy-sign-in&proxy=" +
                                 std::string("http%3A%2F%2F127.0.0.1%3A") + std::to_string(proxy.port())))
        << seen(proxy, app);
    auto page = corvel_test::atspi(app.pid(), {"find", "frame", "Nuvel Auth", "heading", "The proxy asked for a sign-in",
                                               "push button", "Retry"});
    EXPECT_EQ(page.status, 0) << page.output;
    if (std::string(c.way) == "Escape") x11::screenshot("/tmp/nuvel-proxy-declined.png");
    EXPECT_EQ(proxy.admitted(), 0u);
    app.terminate();
    app.wait();
  }
}

}  // namespace
