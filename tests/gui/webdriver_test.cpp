// The product driven by a real WebDriver session (WebKitWebDriver), and left alone by automation
// unless it is asked for in exactly the expected word.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webdriver_client.h"
#include "tests/support/x11.h"
#include "tests/support/patience.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using corvel_test::WebDriverClient;
using corvel_test::ended;
using corvel_test::WebDriverReply;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kDriver = "/usr/bin/WebKitWebDriver";

// The product processes the driver started (its children running the product binary).
std::vector<int> products_of(int driver) {
  return corvel_test::children_running(driver, NUVEL_LOOPBACK_BINARY);
}

json session_request() {
  return {{"capabilities",
           {{"alwaysMatch",
             {{"webkitgtk:browserOptions", {{"binary", NUVEL_LOOPBACK_BINARY}, {"args", json::array()}}}}}}}};
}

// The product's own page says whether the page is under automation once it has loaded.
std::string product_page() {
  return corvel_test::test_page(
      "addEventListener('load', () => report({kind: 'loaded', webdriver: navigator.webdriver === true}));",
      "<p>sign-in</p>", "Nuvel sign-in");
}

class WebDriver : public ::testing::Test {
 protected:
  std::unique_ptr<LoopbackServer> product_server = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  LoopbackServer other;
  TempDir data_home;
  std::string origin;
  std::unique_ptr<AppProcess> driver;

  void SetUp() override { product_server->page("/", product_page()); }

  // A product left running by a failed case is ended by its pid.
  void TearDown() override {
    if (!driver) return;
    for (int pid : products_of(driver->pid())) kill(pid, SIGKILL);
  }

  std::map<std::string, std::string> environment(const std::string& automation) {
    return {{"CORVEL_WEBVIEW_AUTOMATION", automation}, {"XDG_DATA_HOME", data_home.str()}};
  }

  void start_driver() {
    unsigned port = corvel_test::free_loopback_port();
    origin = "http://127.0.0.1:" + std::to_string(port);
    driver = std::make_unique<AppProcess>(kDriver, environment("true"),
                                          std::vector<std::string>{"--port=" + std::to_string(port)});
    WebDriverClient client(origin);
    ASSERT_TRUE(client.wait_until_ready([this] { return !ended(driver->pid()); })) << driver->err();
  }
};

TEST_F(WebDriver, ASessionDrivesTheProductAndDeletingItEndsTheProduct) {
  other.page("/driven", corvel_test::test_page("", "<p>driven</p>", "Driven page"));
  ASSERT_NO_FATAL_FAILURE(start_driver());
  WebDriverClient client(origin);

  WebDriverReply created = client.post("/session", session_request());
  ASSERT_TRUE(created.ok()) << created.error() << " " << created.value.dump() << "\n" << driver->err();
  const json& capabilities = created.value["capabilities"];
  EXPECT_EQ(capabilities["browserName"], "Nuvel Auth");
  // WebKit writes the application's version as major.minor when its micro part is 0.
  EXPECT_EQ(capabilities["browserVersion"], "0.1");
  EXPECT_EQ(product_server->wait_for("loaded")["webdriver"], true);
  const std::string session = "/session/" + created.value["sessionId"].get<std::string>();

  WebDriverReply navigated = client.post(session + "/url", {{"url", other.url("/driven")}});
  ASSERT_TRUE(navigated.ok()) << navigated.error();
  EXPECT_EQ(client.get(session + "/url").value, other.url("/driven"));

  WebDriverReply executed = client.post(
      session + "/execute/sync", {{"script", "return document.title + ':' + window.isCorvel"}, {"args", json::array()}});
  ASSERT_TRUE(executed.ok()) << executed.error();
  EXPECT_EQ(executed.value, "Driven page:true");
  EXPECT_EQ(client.get(session + "/title").value, "Driven page");

  std::vector<int> products = products_of(driver->pid());
  ASSERT_EQ(products.size(), 1u);
  WebDriverReply deleted = client.remove(session);
  EXPECT_TRUE(deleted.ok()) << deleted.error();
  corvel_test::eventually("the product to end with its session", [&] { return ended(products[0]); },
                          [](bool gone) { return gone; });
}

// The driver never answers a session request the product does not take up (not even once the
// product has gone), so the other words are checked on the page the product shows by itself.
TEST_F(WebDriver, OnlyTheExactWordPutsTheProductUnderAutomation) {
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"TRUE", false}, {"1", false}};
  for (const auto& [word, automated] : cases) {
    SCOPED_TRACE(word);
    AppProcess product(NUVEL_LOOPBACK_BINARY, environment(word));
    EXPECT_EQ(product_server->wait_for("loaded")["webdriver"], automated);
    corvel_test::x11::request_close(corvel_test::x11::wait_for_window("Nuvel Auth").id);
    EXPECT_EQ(product.wait(), 0) << product.err();
  }
}

}  // namespace
