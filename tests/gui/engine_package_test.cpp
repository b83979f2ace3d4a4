// The engine installed as a package: an application outside this tree (examples/greeter) builds
// against it, through its CMake package and through pkg-config, and its command answers its page.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <vector>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webdriver_client.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::children_running;
using corvel_test::ended;
using corvel_test::run_command;
using corvel_test::TempDir;
using corvel_test::WebDriverClient;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string kExample = CORVEL_SOURCE_DIR "/examples/greeter";

class EnginePackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_dir = new TempDir;
    auto installed = run_command("cmake --install '" CORVEL_BINARY_DIR "' --component corvel-dev --prefix '" +
                                 prefix_dir->str() + "'");
    ASSERT_EQ(installed.status, 0) << installed.output;
  }
  static void TearDownTestSuite() { delete prefix_dir; }
  static std::string prefix() { return prefix_dir->str(); }
  static inline TempDir* prefix_dir = nullptr;

  TempDir work;
};

// Ends the applications a failed case left running: they hold the driver's output pipes.
struct KillOnExit {
  std::vector<int> pids;
  ~KillOnExit() {
    for (int pid : pids) kill(pid, SIGKILL);
  }
};

TEST_F(EnginePackage, TheExampleBuildsWithFindPackageAndItsCommandAnswersItsPage) {
  const std::string build = (work.path() / "build").string();
  auto configured = run_command("cmake -S '" + kExample + "' -B '" + build + "' -DCMAKE_BUILD_TYPE=RelWithDebInfo " +
                                "-DCMAKE_CXX_COMPILER='" CORVEL_CXX_COMPILER "' -DCMAKE_CXX_FLAGS='" CORVEL_CXX_FLAGS
                                "' -DCMAKE_PREFIX_PATH='" + prefix() + "'");
  ASSERT_EQ(configured.status, 0) << configured.output;
  auto built = run_command("cmake --build '" + build + "' -j2");
  ASSERT_EQ(built.status, 0) << built.output;
  const std::string binary = build + "/corvel-greeter";
  ASSERT_TRUE(fs::exists(binary));

  // Driven through WebKitWebDriver, which the engine allows with CORVEL_WEBVIEW_AUTOMATION=true.
  unsigned port = corvel_test::free_loopback_port();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  AppProcess driver("/usr/bin/WebKitWebDriver", {{"CORVEL_WEBVIEW_AUTOMATION", "true"}, {"XDG_DATA_HOME", work.str()}},
                    {"--port=" + std::to_string(port)});
  WebDriverClient client(origin);
  ASSERT_TRUE(client.wait_until_ready([&] { return !ended(driver.pid()); })) << driver.err();
  json request = {{"capabilities",
                   {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", json::array()}}}}}}}};
  auto created = client.post("/session", request);
  ASSERT_TRUE(created.ok()) << created.error() << " " << created.value.dump() << "\n" << driver.err();
  const std::string session = "/session/" + created.value["sessionId"].get<std::string>();
  KillOnExit started{children_running(driver.pid(), binary)};
  ASSERT_EQ(started.pids.size(), 1u);

  // The page asks once by itself and shows the answer; a second call is made here, from the page.
  auto asked = client.post(session + "/execute/async",
                           {{"script",
                             "const done = arguments[arguments.length - 1];"
                             "window.__CORVEL_INTERNALS__.invoke('plugin:greeter|greet', {name: 'WebDriver'})"
                             ".then(done, (e) => done('refused: ' + e));"},
                            {"args", json::array()}});
  ASSERT_TRUE(asked.ok()) << asked.error();
  EXPECT_EQ(asked.value, "Hello, WebDriver!");
  auto refused =
      client.post(session + "/execute/async", {{"script",
                                                "const done = arguments[arguments.length - 1];"
                                                "window.__CORVEL_INTERNALS__.invoke('plugin:greeter|greet', {})"
                                                ".then(done, (e) => done('refused: ' + e));"},
                                               {"args", json::array()}});
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_NE(refused.value.get<std::string>().find("refused: "), std::string::npos) << refused.value;
  json shown;
  do {
    shown = client
                .post(session + "/execute/sync",
                      {{"script", "return document.getElementById('answer').textContent"}, {"args", json::array()}})
                .value;
    if (shown == "Asking...") std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (shown == "Asking...");
  EXPECT_EQ(shown, "Hello, Corvel!");
  // Deleting the session closes the application; the driver goes after it.
  EXPECT_TRUE(client.remove(session).ok());
  while (!ended(started.pids[0])) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(EnginePackage, PkgConfigGivesWhatAnApplicationCompilesAndLinksWith) {
  const std::string env = "PKG_CONFIG_PATH='" + prefix() + "/lib/pkgconfig' ";
  auto tool = run_command(env + "pkg-config --variable=embed_assets corvel");
  ASSERT_EQ(tool.status, 0) << tool.output;
  std::string embed = tool.output.substr(0, tool.output.find('\n'));
  const std::string assets = (work.path() / "assets.cpp").string();
  auto embedded = run_command("'" + embed + "' '" + kExample + "/assets' '" + assets + "' greeter::embedded_assets");
  ASSERT_EQ(embedded.status, 0) << embedded.output;
  const std::string binary = (work.path() / "greeter").string();
  auto built = run_command("'" CORVEL_CXX_COMPILER "' " CORVEL_CXX_FLAGS " -std=c++20 -O0 '" + kExample + "/main.cpp' '" +
                           assets + "' -o '" + binary + "' $(" + env + "pkg-config --cflags --libs corvel)" +
                           " -Wl,-rpath,'" + prefix() + "/lib'");
  ASSERT_EQ(built.status, 0) << built.output;

  // It starts and shows its window.
  AppProcess app(binary, {{"XDG_DATA_HOME", work.str()}});
  corvel_test::x11::WindowInfo window = corvel_test::x11::wait_for_window("Greeter");
  corvel_test::x11::request_close(window.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

}  // namespace
