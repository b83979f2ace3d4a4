// The `corvel` asset scheme as real pages see it: the product's remote page fetching the embedded
// placeholder across origins, and local pages of the test application under a content security
// policy (script nonces) and without one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
namespace x11 = corvel_test::x11;

std::string source_file(const std::string& relative) {
  std::ifstream in(std::string(CORVEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fetches every address in `urls` and reports what the page can read of each answer.
constexpr const char* kFetchAll = R"(
  const look = async (url) => {
    try {
      const r = await fetch(url);
      return {url, status: r.status, body: await r.text(), type: r.headers.get('Content-Type'),
              allowOrigin: r.headers.get('Access-Control-Allow-Origin')};
    } catch (e) {
      return {url, error: String(e)};
    }
  };
  const lookAll = async (urls) => { const out = []; for (const url of urls) out.push(await look(url)); return out; };
)";

class ProductAssets : public ::testing::Test {
 protected:
  std::unique_ptr<LoopbackServer> held = corvel_test::serve_on_fixed_port(NUVEL_TEST_PORT);
  LoopbackServer& server = *held;
  TempDir data_home;
};

// The product's window origin is its first address, http://127.0.0.1:<port>, and every asset answer
// carries it as "Access-Control-Allow-Origin". The page cannot read that header itself (it is not
// safelisted for cross-origin reads and the product exposes no headers), so the value shows in the
// CORS check: it passes for the window origin and fails for any other origin.
TEST_F(ProductAssets, TheRemotePageFetchesThePlaceholderForEveryPathWithItsOriginAllowed) {
  const std::string other = "http://localhost:" + std::to_string(NUVEL_TEST_PORT);
  server.page("/", corvel_test::test_page(std::string(kFetchAll) + R"(
    (async () => {
      const results = await lookAll(['corvel://localhost', 'corvel://localhost/', 'corvel://localhost/index.html',
          'corvel://localhost/index.html?x#y', 'corvel://localhost/index%2Ehtml',
          'corvel://localhost/missing/nested/page', 'corvel://localhost/a.js']);
      await report({kind: 'assets', origin: location.origin, results});
      location.href = ')" + other + R"(/other';
    })();
  )"));
  server.page("/other", corvel_test::test_page(std::string(kFetchAll) + R"(
    (async () => {
      const result = await look('corvel://localhost/');
      const opaque = await fetch('corvel://localhost/', {mode: 'no-cors'}).then((r) => r.type, (e) => String(e));
      report({kind: 'other', origin: location.origin, result, opaque});
    })();
  )"));
  AppProcess app(NUVEL_LOOPBACK_BINARY, {{"XDG_DATA_HOME", data_home.str()}});

  nlohmann::json assets = server.wait_for("assets");
  ASSERT_EQ(assets["origin"], server.origin());
  const std::string placeholder = source_file("app/assets/index.html");
  ASSERT_EQ(assets["results"].size(), 7u);
  for (const nlohmann::json& r : assets["results"]) {
    const std::string url = r["url"];
    SCOPED_TRACE(url);
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["status"], 200);
    EXPECT_EQ(r["body"], placeholder);
    EXPECT_EQ(r["type"], url.ends_with(".js") ? "text/javascript" : "text/html");
    EXPECT_TRUE(r["allowOrigin"].is_null()) << "readable cross-origin: " << r["allowOrigin"];
  }

  nlohmann::json refused = server.wait_for("other");
  ASSERT_EQ(refused["origin"], other);
  EXPECT_TRUE(refused["result"].contains("error")) << refused.dump();
  // The same request without a CORS check is answered: only the origin check refuses it.
  EXPECT_EQ(refused["opaque"], "opaque");

  x11::request_close(x11::wait_for_window("Nuvel Auth").id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

// The nonce page of the test application reports through a loopback relay page.
class LocalAssets : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data_home;

  LocalAssets() {
    server.page("/relay", corvel_test::test_page("report(JSON.parse(decodeURIComponent(location.hash.slice(1))));"));
  }

  nlohmann::json open_nonce_page(std::map<std::string, std::string> env) {
    env["CORVEL_TEST_URL"] = "csp-nonce.html?relay=" + server.url("/relay");
    env["XDG_DATA_HOME"] = data_home.str();
    AppProcess app(CORVEL_TEST_APP_BINARY, env);
    nlohmann::json report = server.wait_for("nonces");
    app.terminate();
    return report;
  }
};

constexpr const char* kToken = "__CORVEL_SCRIPT_NONCE__";

bool is_decimal(const std::string& text) {
  return !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The values of every nonce="..." attribute in `html`, in order.
std::vector<std::string> nonce_attributes(const std::string& html) {
  static const std::regex attribute("nonce=\"([^\"]*)\"");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute); it != std::sregex_iterator(); ++it) {
    out.push_back((*it)[1]);
  }
  return out;
}

// A policy header as directive name -> sources in their order.
std::map<std::string, std::vector<std::string>> directives(const std::string& header) {
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream pieces(header);
  for (std::string piece; std::getline(pieces, piece, ';');) {
    std::istringstream words(piece);
    std::string name;
    if (!(words >> name)) continue;
    auto& sources = out[name];
    for (std::string word; words >> word;) sources.push_back(word);
  }
  return out;
}

TEST_F(LocalAssets, APolicyGetsAFreshNonceForEachScriptTokenAfterSelfInScriptSrc) {
  nlohmann::json r = open_nonce_page({{"CORVEL_TEST_CSP", "default-src 'self'; script-src 'self'"}});
  ASSERT_FALSE(r.contains("error")) << r.dump();

  // The document's own nonces: the inline script without one was blocked, the two with one ran.
  EXPECT_FALSE(r["plainRan"]);
  EXPECT_TRUE(r["firstRan"]);
  ASSERT_EQ(r["nonces"].size(), 3u) << r.dump();
  EXPECT_EQ(r["nonces"][0], "");
  const std::string first = r["nonces"][1], second = r["nonces"][2];
  EXPECT_TRUE(is_decimal(first)) << first;
  EXPECT_TRUE(is_decimal(second)) << second;
  EXPECT_NE(first, second);

  // The fetched copy: the page with its two tokens replaced by two new numbers, which follow 'self'
  // in script-src in the order they appear.
  EXPECT_EQ(r["status"], 200);
  EXPECT_EQ(r["type"], "text/html");
  EXPECT_EQ(r["allowOrigin"], "corvel://localhost");
  const std::string body = r["body"];
  std::vector<std::string> fetched = nonce_attributes(body);
  ASSERT_EQ(fetched.size(), 2u) << body;
  EXPECT_TRUE(is_decimal(fetched[0]) && is_decimal(fetched[1])) << fetched[0] << " " << fetched[1];
  EXPECT_NE(fetched[0], fetched[1]);
  EXPECT_NE(fetched, (std::vector<std::string>{first, second}));
  std::string restored = std::regex_replace(body, std::regex("nonce=\"[0-9]+\""), "nonce=\"" + std::string(kToken) + "\"");
  EXPECT_EQ(restored, source_file("tests/app/assets/csp-nonce.html"));

  ASSERT_TRUE(r["csp"].is_string()) << r.dump();
  using Sources = std::vector<std::string>;
  EXPECT_EQ(directives(r["csp"]),
            (std::map<std::string, Sources>{
                {"default-src", Sources{"'self'"}},
                {"script-src", Sources{"'self'", "'nonce-" + fetched[0] + "'", "'nonce-" + fetched[1] + "'"}}}))
      << r["csp"];
}

TEST_F(LocalAssets, WithoutAPolicyTheHtmlIsServedByteForByteWithoutAPolicyHeader) {
  nlohmann::json r = open_nonce_page({});
  ASSERT_FALSE(r.contains("error")) << r.dump();
  EXPECT_TRUE(r["plainRan"]);
  EXPECT_TRUE(r["firstRan"]);
  EXPECT_EQ(r["nonces"], (nlohmann::json{"", kToken, kToken}));
  EXPECT_EQ(r["status"], 200);
  EXPECT_EQ(r["type"], "text/html");
  EXPECT_EQ(r["allowOrigin"], "corvel://localhost");
  EXPECT_EQ(r["body"], source_file("tests/app/assets/csp-nonce.html"));
  EXPECT_TRUE(r["csp"].is_null()) << r["csp"];
}

}  // namespace
