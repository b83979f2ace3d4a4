// The product's web content in the web engine's bubblewrap sandbox: its web process runs below
// bwrap in a mount namespace of its own and does not see the user's home directory. Where
// bubblewrap cannot start, the page shows all the same. Such a system is made here for the product
// alone: a user namespace of its own in which no further one may be made (as on systems that
// forbid unprivileged user namespaces), entered without the privilege to make the other kinds
// (CAP_SYS_ADMIN), as an ordinary user has none. There a sandboxed web engine aborts the whole
// program ("Failed to fully launch dbus-proxy").
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kWarning = "web content runs without the web process sandbox";

int wait_for_web_process(AppProcess& app) {
  for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
    std::vector<int> found = corvel_test::descendants_named(app.pid(), "WebKitWebProcess");
    if (!found.empty()) return found.front();
    std::this_thread::sleep_for(20ms);
  }
  ADD_FAILURE() << "no web process below " << app.pid() << " after 30 s";
  return 0;
}

fs::path link_of(int pid, const std::string& what) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/" + what, error);
}

std::vector<int> children_of(int pid) {
  std::vector<int> out;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream in(task.path() / "children");
    for (int child; in >> child;) out.push_back(child);
  }
  return out;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

class Sandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    server = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
    server->page("/", corvel_test::test_page("report({kind: 'signed-in'});"));
    std::ofstream(home.path() / "private.txt") << "the user's own";
  }
  std::map<std::string, std::string> env() const {
    return {{"HOME", home.str()}, {"XDG_DATA_HOME", data.str()}};
  }

  std::unique_ptr<LoopbackServer> server;
  TempDir home, data;
};

TEST_F(Sandbox, TheWebProcessRunsUnderBubblewrapInItsOwnMountNamespaceWithoutTheHomeDirectory) {
  AppProcess app(NUVEL_LOOPBACK_BINARY, env());
  ASSERT_TRUE(server->wait_for("signed-in", 30s)) << app.out() << app.err();
  const int web_process = wait_for_web_process(app);
  ASSERT_NE(web_process, 0);
  std::optional<corvel_test::ProcState> state = corvel_test::proc_state(web_process);
  ASSERT_TRUE(state);
  EXPECT_EQ(link_of(state->parent, "exe"), "/usr/bin/bwrap");
  EXPECT_NE(link_of(web_process, "ns/mnt"), link_of(app.pid(), "ns/mnt"));
  // Each process's root shows the files as that process sees them.
  const std::string secret = (home.path() / "private.txt").string();
  EXPECT_TRUE(fs::exists("/proc/" + std::to_string(app.pid()) + "/root" + secret));
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(web_process) + "/root" + secret));
  EXPECT_EQ(app.err().find(kWarning), std::string::npos) << app.err();
  // The product's own try of bubblewrap has been reaped: no child waits as a zombie.
  for (int child : children_of(app.pid())) {
    std::optional<corvel_test::ProcState> child_state = corvel_test::proc_state(child);
    EXPECT_TRUE(!child_state || child_state->state != 'Z') << "an exited child " << child << " was never reaped";
  }
  app.terminate();
  app.wait();
}

TEST_F(Sandbox, WhereBubblewrapCannotStartThePageShowsUnsandboxedAfterOneWarning) {
  // Every step execs the next, so the product keeps the process id.
  AppProcess app("/usr/bin/unshare", env(),
                 {"--user", "--map-root-user", "/bin/sh", "-c",
                  "echo 0 > /proc/sys/user/max_user_namespaces && "
                  "exec setpriv --inh-caps=-sys_admin --bounding-set=-sys_admin -- \"$0\"",
                  NUVEL_LOOPBACK_BINARY});
  ASSERT_TRUE(server->wait_for("signed-in", 30s)) << app.out() << app.err();
  const int web_process = wait_for_web_process(app);
  ASSERT_NE(web_process, 0);
  std::optional<corvel_test::ProcState> state = corvel_test::proc_state(web_process);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->parent, app.pid());
  EXPECT_EQ(occurrences(app.err(), kWarning), 1u) << app.err();
  app.terminate();
  app.wait();
}

}  // namespace
