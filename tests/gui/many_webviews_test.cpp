// Several windows of the test application at once: each webview keeps its own scheme handlers
// and origin, whether or not they share a data directory.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;

// Fetches the embedded index page and says whether the CORS check let the page read it.
std::string fetch_page(const std::string& kind, const std::string& then = "") {
  return corvel_test::test_page(R"(
    fetch('corvel://localhost/index.html').then((r) => r.text()).then(
        (text) => ({ok: text.length > 0}), (e) => ({error: String(e)})).then(async (result) => {
      await report({kind: ')" + kind + R"(', origin: location.origin, result});
      )" + then + R"(
    });
  )");
}

TEST(ManyWebviews, EachWindowsPageIsAnsweredWithItsOwnOriginOnASharedDataDirectory) {
  LoopbackServer first, second, third;
  TempDir data;
  first.page("/", fetch_page("first", "location.href = '" + third.url("/") + "';"));
  second.page("/", fetch_page("second"));
  third.page("/", fetch_page("third"));
  json windows = json::array({{{"label", "main"}, {"url", first.url("/")}},
                              {{"label", "second"}, {"url", second.url("/")}}});
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_WINDOWS", windows.dump()}, {"XDG_DATA_HOME", data.str()}});
  EXPECT_EQ(first.wait_for("first")["result"], (json{{"ok", true}}));
  EXPECT_EQ(second.wait_for("second")["result"], (json{{"ok", true}}));
  // A page of another origin, in a window whose first page had a different one, is still refused.
  json third_report = third.wait_for("third");
  EXPECT_TRUE(third_report["result"].contains("error")) << third_report;
  app.terminate();
}

TEST(ManyWebviews, APageThatClosesItsWindowLeavesNothingRegistered) {
  LoopbackServer server;
  TempDir data;
  server.page("/closer", corvel_test::test_page("addEventListener('load', () => window.close());"));
  server.page("/", corvel_test::test_page(R"(
    const I = window.__CORVEL_INTERNALS__;
    (async () => {
      const first = await I.invoke('plugin:test|registered', {});
      let now = first;
      while (now.windows.includes('closer') || now.webviews.includes('closer')) {
        await new Promise((r) => setTimeout(r, 20));
        now = await I.invoke('plugin:test|registered', {});
      }
      report({kind: 'gone', now});
    })();
  )"));
  json windows = json::array({{{"label", "main"}, {"url", server.url("/")}},
                              {{"label", "closer"}, {"url", server.url("/closer")}}});
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_WINDOWS", windows.dump()}, {"XDG_DATA_HOME", data.str()}});
  EXPECT_EQ(server.wait_for("gone")["now"], (json{{"windows", {"main"}}, {"webviews", {"main"}}}));
  ASSERT_TRUE(app.wait_for_out("destroyed: closer"));
  app.terminate();
}

}  // namespace
