// One product per user and data directory: a second launch hands its links to the running
// product, which comes forward; without a session bus the data directory's lock keeps a second
// process away; links from the desktop (the product's URL scheme, through its desktop entry) reach
// the running product; and a link given at start loads after the first page.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

namespace fs = std::filesystem;
using corvel_test::AppProcess;
using corvel_test::run_command;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

constexpr const char* kScheme = "com.nuvel.nuvelauth";
constexpr const char* kTitle = "Nuvel Auth";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sign-in page reports that it loaded; the deep page reports where it is and whether the
// sign-in page had loaded before it in this tab.
std::string sign_in_page() {
  return corvel_test::test_page(
      "sessionStorage.setItem('first', 'ran');"
      "addEventListener('load', () => { sessionStorage.setItem('first', 'loaded'); report({kind: 'loaded'}); });");
}
size_t refusals(const std::string& log) {
  size_t count = 0;
  for (size_t at = 0; (at = log.find("refused the link", at)) != std::string::npos; ++at) ++count;
  return count;
}

std::string deep_page() {
  return corvel_test::test_page(
      "report({kind: 'deep', path: location.pathname, search: location.search,"
      " first: sessionStorage.getItem('first')});");
}

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    server.page("/", sign_in_page());
    server.page("/deep/path", deep_page());
  }

  std::unique_ptr<AppProcess> start(std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
    env["XDG_DATA_HOME"] = data_home.str();
    return std::make_unique<AppProcess>(NUVEL_LOOPBACK_BINARY, env, std::move(args));
  }

  // The product's processes whose data lies in this test's data home.
  std::vector<int> products_on_the_data() {
    std::vector<int> found;
    for (int pid : corvel_test::processes_running(fs::canonical(NUVEL_LOOPBACK_BINARY))) {
      std::string environ = read_file("/proc/" + std::to_string(pid) + "/environ");
      if (environ.find(std::string("XDG_DATA_HOME=") + data_home.str() + '\0') != std::string::npos) {
        found.push_back(pid);
      }
    }
    return found;
  }

  void expect_only(const AppProcess& first) {
    auto products = corvel_test::eventually(
        "only the first product left on the data directory", [&] { return products_on_the_data(); },
        [](const std::vector<int>& pids) { return pids.size() <= 1; });
    EXPECT_EQ(products, std::vector<int>{first.pid()});
  }

  // Mapped top-level windows titled like the product's (X11).
  static int product_windows() {
    auto found = run_command(std::string("xdotool search --onlyvisible --name '^") + kTitle + "$'");
    return static_cast<int>(std::count(found.output.begin(), found.output.end(), '\n'));
  }

  std::unique_ptr<corvel_test::LoopbackServer> held = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  corvel_test::LoopbackServer& server = *held;
  TempDir data_home;
};

TEST_F(SingleInstance, ASecondLaunchHandsItsLinkToTheFirstWhichComesForward) {
  auto first = start();
  server.wait_for("loaded");
  unsigned long window = 0;
  if (!corvel_test::wayland_lane()) {
    window = x11::wait_for_window(kTitle).id;
    // Out of the way, as a user leaves a window: minimised, not focused.
    x11::xdotool("windowminimize --sync " + std::to_string(window));
    corvel_test::eventually("the product's window to be minimised", [&] { return x11::net_wm_state(window); },
                            [](const std::set<std::string>& state) { return state.count("_NET_WM_STATE_HIDDEN") > 0; });
  }
  auto second = start({std::string(kScheme) + ":/deep/path?x=1"}, {{"DESKTOP_STARTUP_ID", "test-launch_TIME0"}});
  EXPECT_EQ(second->wait(), 0) << second->err();

  nlohmann::json deep = server.wait_for("deep");
  EXPECT_EQ(deep["path"], "/deep/path");
  EXPECT_EQ(deep["search"], "?x=1");
  EXPECT_TRUE(first->running()) << first->err();
  expect_only(*first);
  if (corvel_test::wayland_lane()) {
    // A Wayland client comes forward only through the compositor's activation protocol, which the
    // lane's weston does not offer; the window is still the one, with the focus it had.
    auto active = corvel_test::atspi(first->pid(), {"active", kTitle});
    EXPECT_EQ(active.status, 0) << active.output;
  } else {
    corvel_test::eventually("the product's window to come forward with the focus",
                            [&] { return std::make_pair(x11::active_window(), x11::net_wm_state(window)); },
                            [&](const auto& seen) {
                              return seen.first == window && seen.second.count("_NET_WM_STATE_HIDDEN") == 0;
                            });
    EXPECT_EQ(product_windows(), 1);
    x11::screenshot("/tmp/single-instance-presented.png");
  }
  corvel_test::close_window(first->pid(), kTitle);
  EXPECT_EQ(first->wait(), 0) << first->err();
}

// Two launches at once (a double click): one becomes the instance, the other hands over to it,
// whichever of them the bus answers first.
TEST_F(SingleInstance, TwoLaunchesAtOnceLeaveOneProductWithTheLink) {
  auto a = start();
  auto b = start({std::string(kScheme) + ":/deep/path?x=2"});
  nlohmann::json deep = server.wait_for("deep");
  EXPECT_EQ(deep["search"], "?x=2");
  auto survivors = corvel_test::eventually(
      "one of the two launches to hand over and end", [&] { return std::make_pair(a->running(), b->running()); },
      [](const std::pair<bool, bool>& running) { return running.first != running.second; });
  AppProcess& instance = survivors.first ? *a : *b;
  AppProcess& handed_over = survivors.first ? *b : *a;
  EXPECT_EQ(handed_over.wait(), 0) << handed_over.err();
  expect_only(instance);
  if (!corvel_test::wayland_lane()) EXPECT_EQ(product_windows(), 1);
  corvel_test::close_window(instance.pid(), kTitle);
  EXPECT_EQ(instance.wait(), 0) << instance.err();
}

TEST_F(SingleInstance, ALinkGivenAtStartLoadsOnlyAfterTheFirstPage) {
  auto first = start({std::string(kScheme) + "://deep/path?x=1"});
  // The sign-in page's own report may be cut short by the link's load; what it left in the tab's
  // session storage is not.
  nlohmann::json deep = server.wait_for("deep");
  EXPECT_EQ(deep["path"], "/deep/path");
  EXPECT_EQ(deep["search"], "?x=1");
  EXPECT_EQ(deep["first"], "loaded");
  corvel_test::close_window(first->pid(), kTitle);
  EXPECT_EQ(first->wait(), 0) << first->err();
}

TEST_F(SingleInstance, RefusedLinksLoadNothingAndAreLogged) {
  auto first = start();
  server.wait_for("loaded");
  const std::vector<std::string> refused{std::string(kScheme) + ":/../deep/path", std::string(kScheme) + ":/deep%2Fpath",
                                         "https://elsewhere.example/deep/path", "file:///etc/passwd"};
  for (size_t i = 0; i < refused.size(); ++i) {
    auto later = start({refused[i]});
    EXPECT_EQ(later->wait(), 0) << later->err();
    corvel_test::eventually(
        "the first product to log the refusal of " + refused[i],
        [&] {
          first->running();
          return first->err();
        },
        [&](const std::string& err) { return refusals(err) == i + 1; });
  }
  // Launches are handled in order: the good link comes after every refused one, and is the
  // first page the window loads since the sign-in page.
  auto good = start({std::string(kScheme) + ":/deep/path?after=refused"});
  EXPECT_EQ(good->wait(), 0) << good->err();
  nlohmann::json next = server.next_report();
  EXPECT_EQ(next["kind"], "deep") << next.dump();
  EXPECT_EQ(next["search"], "?after=refused") << next.dump();
  corvel_test::close_window(first->pid(), kTitle);
  EXPECT_EQ(first->wait(), 0) << first->err();
}

TEST_F(SingleInstance, WithoutASessionBusASecondProcessFindsTheLockAndLeavesTheFirstAlone) {
  CORVEL_SKIP_ON_WAYLAND("closing the window needs the accessibility bus, which needs a session bus");
  TempDir no_bus;
  const std::map<std::string, std::string> env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + no_bus.str() + "/none"}};
  server.page("/", corvel_test::test_page(
                       "addEventListener('load', () => { const kept = localStorage.getItem('kept');"
                       " localStorage.setItem('kept', 'by the first'); report({kind: 'loaded', kept}); });"));
  auto first = start({}, env);
  EXPECT_EQ(server.wait_for("loaded")["kept"], nullptr);
  const fs::path lock = data_home.path() / "com.nuvel.nuvelauth.desktop" / "instance.lock";
  EXPECT_EQ(read_file(lock), std::to_string(first->pid()) + "\n");

  auto second = start({std::string(kScheme) + ":/deep/path"}, env);
  EXPECT_NE(second->wait(), 0);
  EXPECT_NE(second->err().find("in use by process " + std::to_string(first->pid())), std::string::npos)
      << second->err();
  EXPECT_NE(second->err().find(lock.string()), std::string::npos) << second->err();
  EXPECT_EQ(read_file(lock), std::to_string(first->pid()) + "\n");
  EXPECT_TRUE(first->running()) << first->err();
  EXPECT_EQ(product_windows(), 1);

  // The first's data survives it: the next start finds what it stored.
  corvel_test::close_window(first->pid(), kTitle);
  EXPECT_EQ(first->wait(), 0) << first->err();
  auto third = start({}, env);
  EXPECT_EQ(server.wait_for("loaded")["kept"], "by the first");
  corvel_test::close_window(third->pid(), kTitle);
  EXPECT_EQ(third->wait(), 0) << third->err();
}

// The desktop's road: the entry installed for the user, the scheme registered with it, and a
// link opened the way a mail reader or browser opens one.
TEST_F(SingleInstance, ALinkOpenedByTheDesktopReachesTheRunningProduct) {
  TempDir home;
  const fs::path applications = data_home.path() / "applications";
  const fs::path bin = home.path() / "bin";
  fs::create_directories(applications);
  fs::create_directories(bin);
  fs::copy_file(NUVEL_TEST_DESKTOP_ENTRY, applications / fs::path(NUVEL_TEST_DESKTOP_ENTRY).filename());
  fs::create_symlink(NUVEL_LOOPBACK_BINARY, bin / "nuvel-auth");
  const std::string entry = fs::path(NUVEL_TEST_DESKTOP_ENTRY).filename().string();
  const std::string env = "env XDG_DATA_HOME='" + data_home.str() + "' XDG_CONFIG_HOME='" + home.str() +
                          "/config' XDG_DATA_DIRS=/usr/share PATH='" + bin.string() + ":/usr/bin:/bin' ";
  auto indexed = run_command("update-desktop-database '" + applications.string() + "'");
  ASSERT_EQ(indexed.status, 0) << indexed.output;
  EXPECT_NE(read_file(applications / "mimeinfo.cache").find(std::string("x-scheme-handler/") + kScheme + "=" + entry),
            std::string::npos)
      << read_file(applications / "mimeinfo.cache");
  auto registered = run_command(env + "xdg-mime default " + entry + " x-scheme-handler/" + kScheme);
  ASSERT_EQ(registered.status, 0) << registered.output;
  auto handler = run_command(env + "xdg-mime query default x-scheme-handler/" + kScheme);
  EXPECT_EQ(handler.output, entry + "\n");

  auto first = start();
  server.wait_for("loaded");
  auto opened = run_command(env + "gio open '" + kScheme + ":/deep/path?x=1'");
  EXPECT_EQ(opened.status, 0) << opened.output;
  nlohmann::json deep = server.wait_for("deep");
  EXPECT_EQ(deep["path"], "/deep/path");
  EXPECT_EQ(deep["search"], "?x=1");
  expect_only(*first);
  if (!corvel_test::wayland_lane()) EXPECT_EQ(product_windows(), 1);
  corvel_test::close_window(first->pid(), kTitle);
  EXPECT_EQ(first->wait(), 0) << first->err();
}

}  // namespace
