#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <list>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/config/csp_policy.h"
#include "engine/config/embedded_assets.h"
#include "engine/config/get_asset.h"
#include "engine/config/header_config.h"
#include "engine/protocol/asset_scheme.h"

namespace corvel {
namespace {

using namespace std::string_literals;

// A valid brotli stream made of uncompressed meta-blocks: lets the tests store any content
// without linking an encoder.
class BitWriter {
 public:
  void bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<uint8_t>(1u << (used_ % 8));
      ++used_;
    }
  }
  void align() { used_ = out_.size() * 8; }
  void bytes(std::string_view data) {
    out_.insert(out_.end(), data.begin(), data.end());
    used_ = out_.size() * 8;
  }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t used_ = 0;
};

std::vector<uint8_t> brotli_stored(std::string_view content) {
  BitWriter w;
  w.bits(0, 1);  // window bits 16
  for (size_t at = 0; at < content.size(); at += 65536) {
    std::string_view chunk = content.substr(at, 65536);
    w.bits(0, 1);                                          // not last
    w.bits(0, 2);                                          // four length nibbles
    w.bits(static_cast<uint32_t>(chunk.size() - 1), 16);  // length - 1
    w.bits(1, 1);                                          // uncompressed
    w.align();
    w.bytes(chunk);
  }
  w.bits(1, 1);  // last
  w.bits(1, 1);  // and empty
  return w.take();
}

// 60000 bytes: "corvel asset line N\n" with N = i % 7 for i < 3000, compressed at quality 11.
const std::vector<uint8_t> kLines = {
    0x1b, 0x5f, 0xea, 0xf8, 0x1d, 0x09, 0x36, 0x4e, 0x72, 0xbb, 0x06, 0x72, 0xf1, 0xa8, 0x52,
    0x18, 0x33, 0xf5, 0x88, 0xf4, 0x00, 0xfb, 0x9b, 0x17, 0xce, 0x9a, 0xc1, 0xba, 0xac, 0xd2,
    0xde, 0x72, 0x89, 0xa9, 0x2e, 0xab, 0x11, 0x26, 0x49, 0x7c, 0x3f, 0x07, 0xbd, 0xcb, 0x87,
    0x71, 0x08, 0x41, 0x2a, 0x93, 0x2b, 0x94, 0x3b, 0x86, 0x03, 0x94, 0x00,
};

std::string lines_text() {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "corvel asset line " + std::to_string(i % 7) + "\n";
  return text;
}

const std::string kPage =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Nuvel Auth</title></head>\n"
    "<body>Loading Nuvel Auth...</body></html>\n";

// Compressed bytes live for the whole test run, as static data does in the program.
std::list<std::vector<uint8_t>> g_arena;

class StoreBuilder {
 public:
  StoreBuilder& add(const std::string& key, std::string_view content) { return add_raw(key, brotli_stored(content)); }
  StoreBuilder& add_raw(const std::string& key, std::vector<uint8_t> compressed) {
    g_arena.push_back(std::move(compressed));
    table_[key] = std::span<const uint8_t>(g_arena.back());
    return *this;
  }
  EmbeddedAssets build(std::vector<CspHash> global = {}, EmbeddedAssets::HashTable html = {}) const {
    return EmbeddedAssets(table_, std::move(global), std::move(html));
  }

 private:
  EmbeddedAssets::AssetTable table_;
};

template <class Bytes>
std::string text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Log records of the "corvel::manager" target, captured from GLib's structured log.
struct Record {
  GLogLevelFlags level;
  std::string message;
};
std::vector<Record> g_records;

GLogWriterOutput capture(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  std::string domain, message;
  for (gsize i = 0; i < count; ++i) {
    auto value = static_cast<const char*>(fields[i].value);
    size_t length = fields[i].length < 0 ? std::strlen(value) : static_cast<size_t>(fields[i].length);
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain.assign(value, length);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message.assign(value, length);
  }
  if (domain == "corvel::manager") g_records.push_back({level, message});
  return G_LOG_WRITER_HANDLED;
}

class CaptureLogs : public ::testing::Environment {
  void SetUp() override { g_log_set_writer_func(capture, nullptr, nullptr); }
};
const auto* const g_capture = ::testing::AddGlobalTestEnvironment(new CaptureLogs);

// ---- Store lookup -------------------------------------------------------------------------

TEST(EmbeddedAssets, DecompressesStoredAndCompressedStreams) {
  std::string binary;
  for (int i = 0; i < 10000; ++i) binary += static_cast<char>(i * 7 % 256);
  StoreBuilder builder;
  builder.add("/index.html", kPage).add("/empty.txt", "").add("/blob.bin", binary).add_raw("/lines.txt", kLines);
  EmbeddedAssets store = builder.build();

  EXPECT_EQ(text(*store.get("/index.html")), kPage);
  EXPECT_EQ(text(*store.get("/empty.txt")), "");
  EXPECT_EQ(text(*store.get("/blob.bin")), binary);
  EXPECT_EQ(text(*store.get("/lines.txt")), lines_text());
  EXPECT_FALSE(store.get("/missing.html"));
  EXPECT_FALSE(store.get("index.html"));  // keys carry their leading "/"
}

TEST(EmbeddedAssets, CorruptOrTruncatedStreamsGiveNothing) {
  std::vector<uint8_t> truncated(kLines.begin(), kLines.end() - 4);
  std::vector<uint8_t> stored = brotli_stored("some page");
  std::vector<uint8_t> stored_cut(stored.begin(), stored.end() - 1);
  std::vector<uint8_t> bad_padding = stored;
  bad_padding[2] |= 0x80;  // padding bits before the uncompressed bytes must be zero
  EmbeddedAssets store = StoreBuilder()
                             .add_raw("/truncated", truncated)
                             .add_raw("/stored-cut", stored_cut)
                             .add_raw("/bad-padding", bad_padding)
                             .add_raw("/empty", {})
                             .add_raw("/garbage", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff})
                             .build();
  for (const char* key : {"/truncated", "/stored-cut", "/bad-padding", "/empty", "/garbage"}) {
    EXPECT_FALSE(store.get(key).has_value()) << key;
  }
}

TEST(EmbeddedAssets, IteratesAndListsHashes) {
  StoreBuilder builder;
  builder.add("/index.html", kPage).add("/a.js", "a");
  std::vector<CspHash> global = {{CspHash::Kind::Script, "'sha256-g'"}};
  EmbeddedAssets store = builder.build(global, {{"/index.html", {{CspHash::Kind::Style, "'sha256-p'"}}}});

  auto entries = store.iter();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "/a.js");
  EXPECT_EQ(entries[1].first, "/index.html");
  EXPECT_EQ(std::vector<uint8_t>(entries[1].second.begin(), entries[1].second.end()), brotli_stored(kPage));

  EXPECT_EQ(store.csp_hashes("/index.html"),
            (std::vector<CspHash>{{CspHash::Kind::Script, "'sha256-g'"}, {CspHash::Kind::Style, "'sha256-p'"}}));
  EXPECT_EQ(store.csp_hashes("/other.html"), global);
}

TEST(EmbeddedAssets, BuildsKeys) {
  EXPECT_EQ(asset_key("index.html"), "/index.html");
  EXPECT_EQ(asset_key("/index.html"), "/index.html");
  EXPECT_EQ(asset_key(""), "/");
  EXPECT_EQ(asset_key("a/\xff.js"), "/a/\xef\xbf\xbd.js");
  EXPECT_EQ(utf8_lossy("ok\0\xc3"s), "ok\0\xef\xbf\xbd"s);
  EXPECT_EQ(utf8_lossy("\xe2\x82\xac"), "\xe2\x82\xac");
}

// ---- Requests through the scheme handler, synchronously --------------------------------------

constexpr const char* kOrigin = "https://auth.example.com";

struct Served {
  uint16_t status;
  std::string body;
  std::optional<std::string> content_type;
  std::optional<std::string> allow_origin;
  std::optional<std::string> csp;
};

Served serve(const Assets& store, const std::string& uri, std::optional<HeaderConfig> headers = std::nullopt,
             WebResourceRequestHook hook = {}) {
  AssetLookup lookup = [&](std::string path) {
    return get_asset(store, std::nullopt, DisabledCspModificationKind{}, std::move(path));
  };
  HttpRequest request;
  request.uri = uri;
  HttpResponse r = respond_to_asset_request(lookup, headers, kOrigin, hook, request);
  return {r.status, text(r.body), r.headers.get("Content-Type"), r.headers.get("Access-Control-Allow-Origin"),
          r.headers.get("Content-Security-Policy")};
}

class SchemeRequests : public ::testing::Test {
 protected:
  EmbeddedAssets store_ = StoreBuilder()
                              .add("/index.html", kPage)
                              .add("/docs.html", "docs")
                              .add("/guide/index.html", "guide")
                              .add("/app.js", "let app")
                              .build();
};

TEST_F(SchemeRequests, ServesPagesWithFallbacks) {
  struct Case {
    std::string uri;
    std::string body;
    std::string type;
  };
  const Case cases[] = {
      {"corvel://localhost", kPage, "text/html"},
      {"corvel://localhost/", kPage, "text/html"},
      {"corvel://localhost/index.html", kPage, "text/html"},
      {"corvel://localhost/index.html?a=1&b=2#top", kPage, "text/html"},
      {"corvel://localhost/index.html#frag?not-a-query", kPage, "text/html"},
      {"corvel://localhost?x", kPage, "text/html"},
      {"corvel://localhost/index%2Ehtml", kPage, "text/html"},
      {"corvel://localhost/index%2ehtml", kPage, "text/html"},
      {"https://elsewhere.example/app.js", kPage, "text/html"},
      {"ipc://localhost/app.js", kPage, "text/html"},
      {"corvel://localhost/app.js", "let app", "text/javascript"},
      {"corvel://localhost/docs", "docs", "text/html"},
      {"corvel://localhost/guide", "guide", "text/html"},
      {"corvel://localhost/guide/", "guide", "text/html"},
      {"corvel://localhost/missing/deep/page", kPage, "text/html"},
      {"corvel://localhost/scripts/a.js", kPage, "text/javascript"},
      {"corvel://localhost/styles/missing.css?v=3", kPage, "text/css"},
  };
  for (const Case& c : cases) {
    Served s = serve(store_, c.uri);
    EXPECT_EQ(s.status, 200) << c.uri;
    EXPECT_EQ(s.body, c.body) << c.uri;
    EXPECT_EQ(s.content_type, c.type) << c.uri;
    EXPECT_EQ(s.allow_origin, kOrigin) << c.uri;
    EXPECT_FALSE(s.csp) << c.uri;
  }
}

TEST_F(SchemeRequests, LogsEachFallback) {
  g_records.clear();
  serve(store_, "corvel://localhost/missing/deep/page");
  const std::string p = "missing/deep/page";
  ASSERT_EQ(g_records.size(), 3u);
  EXPECT_EQ(g_records[0].message, "Asset `" + p + "` not found; fallback to " + p + ".html");
  EXPECT_EQ(g_records[1].message, "Asset `" + p + "` not found; fallback to " + p + "/index.html");
  EXPECT_EQ(g_records[2].message, "Asset `" + p + "` not found; fallback to index.html");
  for (const Record& r : g_records) EXPECT_EQ(r.level, G_LOG_LEVEL_DEBUG);
}

TEST(AssetRequests, MissingEverythingIs500) {
  EmbeddedAssets store = StoreBuilder().add("/other.js", "x").build();
  g_records.clear();
  bool hook_called = false;
  Served s = serve(store, "corvel://localhost/nothing/here", std::nullopt,
                   [&](const HttpRequest&, HttpResponse&) { hook_called = true; });
  EXPECT_EQ(s.status, 500);
  EXPECT_EQ(s.body, "asset not found: nothing/here");
  EXPECT_EQ(s.content_type, "text/plain");
  EXPECT_EQ(s.allow_origin, kOrigin);
  EXPECT_FALSE(hook_called);
  ASSERT_EQ(g_records.size(), 4u);
  EXPECT_EQ(g_records.back().level, G_LOG_LEVEL_CRITICAL);

  auto missing = get_asset(store, std::nullopt, {}, "/");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), Error(Error::Kind::AssetNotFound, {"index.html"}));
}

TEST(AssetRequests, OddPathsNeverCrashOrLeaveTheStore) {
  EmbeddedAssets without_index = StoreBuilder().add("/a.js", "a").build();
  struct Case {
    std::string path;
    std::string p;  // the name in the error
  };
  const Case cases[] = {
      {"%", "%"},
      {"%%", "%%"},
      {"%zz", "%zz"},
      {"%2", "%2"},
      {"/%4", "%4"},
      {"%41%42", "AB"},
      {"%ff", "\xef\xbf\xbd"},
      {"%e2%82", "\xef\xbf\xbd\xef\xbf\xbd"},  // one replacement per invalid byte
      {"\xfe/x", "\xef\xbf\xbd/x"},
      {"%00", "\0"s},
      {"..%2f..%2fetc%2fpasswd", "../../etc/passwd"},
      {"//", ""},
      {"%2F", ""},
  };
  for (const Case& c : cases) {
    auto result = get_asset(without_index, std::nullopt, {}, c.path);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().to_string(), "asset not found: " + c.p) << c.path;
  }
  EmbeddedAssets with_index = StoreBuilder().add("/index.html", kPage).build();
  for (const Case& c : cases) {
    auto result = get_asset(with_index, std::nullopt, {}, c.path);
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(text(result->bytes), kPage);
  }
}

TEST(AssetRequests, ConfiguredHeadersComeFirstAndTheHookSeesTheResponse) {
  EmbeddedAssets store = StoreBuilder().add("/index.html", kPage).build();
  HeaderConfig headers;
  headers.x_content_type_options = HeaderSource{"nosniff"};
  headers.access_control_allow_methods = HeaderSource{std::vector<std::string>{"GET", "POST"}};
  headers.permissions_policy =
      HeaderSource{std::vector<std::pair<std::string, std::string>>{{"camera", "()"}, {"geolocation", "(self)"}}};

  AssetLookup lookup = [&](std::string path) { return get_asset(store, std::nullopt, {}, std::move(path)); };
  std::string seen_uri;
  WebResourceRequestHook hook = [&](const HttpRequest& request, HttpResponse& response) {
    seen_uri = request.uri;
    response.headers.append("X-Hooked", "yes");
  };
  HttpRequest request;
  request.uri = "corvel://localhost/index.html";
  HttpResponse r = respond_to_asset_request(lookup, headers, kOrigin, hook, request);

  EXPECT_EQ(seen_uri, "corvel://localhost/index.html");
  // The header map orders names by its own rules; each value is checked.
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const Pairs expected = {{"Access-Control-Allow-Methods", "GET, POST"},
                          {"Permissions-Policy", "camera (); geolocation (self)"},
                          {"X-Content-Type-Options", "nosniff"},
                          {"Access-Control-Allow-Origin", kOrigin},
                          {"Content-Type", "text/html"},
                          {"X-Hooked", "yes"}};
  EXPECT_EQ(r.headers.entries().size(), expected.size());
  for (const auto& [name, value] : expected) EXPECT_EQ(r.headers.get(name), value) << name;
}

TEST(AssetRequests, InvalidHeaderValueIs500) {
  EmbeddedAssets store = StoreBuilder().add("/index.html", kPage).build();
  HeaderConfig headers;
  headers.timing_allow_origin = HeaderSource{"a\r\nSet-Cookie: x=1"};
  Served s = serve(store, "corvel://localhost/", headers);
  EXPECT_EQ(s.status, 500);
  EXPECT_EQ(s.content_type, "text/plain");
  EXPECT_EQ(s.allow_origin, kOrigin);
  EXPECT_TRUE(s.body.starts_with("runtime error: Invalid header value: ")) << s.body;
}

TEST(AssetRequests, HandlerAnswersFromThePool) {
  EmbeddedAssets store = StoreBuilder().add("/index.html", kPage).build();
  AssetLookup lookup = [&](std::string path) { return get_asset(store, std::nullopt, {}, std::move(path)); };
  SchemeHandler handler = make_asset_scheme_handler(lookup, std::nullopt, "corvel://localhost", {});
  std::promise<std::pair<HttpResponse, std::thread::id>> answered;
  HttpRequest request;
  request.uri = "corvel://localhost/";
  handler("main", std::move(request), [&](HttpResponse response) {
    answered.set_value({std::move(response), std::this_thread::get_id()});
  });
  auto [response, thread] = answered.get_future().get();
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), kPage);
  EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "corvel://localhost");
}

// ---- Content security policy ----------------------------------------------------------------

Csp map_policy(std::map<std::string, CspDirectiveSources> directives) { return Csp{std::move(directives)}; }

TEST(AssetCsp, WithoutPolicyHtmlIsUnchanged) {
  const std::string page = "<script nonce=\"__CORVEL_SCRIPT_NONCE__\"></script>\xff";
  EmbeddedAssets store = StoreBuilder().add("/index.html", page).build();
  auto asset = get_asset(store, std::nullopt, {}, "index.html");
  ASSERT_TRUE(asset);
  EXPECT_EQ(text(asset->bytes), page);
  EXPECT_FALSE(asset->csp_header);
}

TEST(AssetCsp, EachScriptTokenGetsItsOwnNonce) {
  const std::string page =
      "<script nonce=\"__CORVEL_SCRIPT_NONCE__\">a()</script><script nonce=\"__CORVEL_SCRIPT_NONCE__\">b()</script>";
  EmbeddedAssets store = StoreBuilder().add("/index.html", page).build();
  Csp policy = map_policy({{"default-src", {"'self'"}}, {"script-src", {"'self'"}}});
  auto asset = get_asset(store, policy, {}, "/");
  ASSERT_TRUE(asset);

  std::smatch body;
  const std::string html = text(asset->bytes);
  ASSERT_TRUE(std::regex_match(html, body,
                               std::regex(R"re(<script nonce="(\d+)">a\(\)</script><script nonce="(\d+)">b\(\)</script>)re")));
  EXPECT_NE(body[1], body[2]);
  EXPECT_EQ(asset->csp_header, "default-src 'self'; script-src 'self' 'nonce-" + body[1].str() + "' 'nonce-" +
                                   body[2].str() + "'");
  EXPECT_EQ(asset->mime_type, "text/html");
}

TEST(AssetCsp, HashesFollowNoncesAndSelfIsAdded) {
  const std::string page = "<style nonce=\"__CORVEL_STYLE_NONCE__\"></style>";
  EmbeddedAssets store = StoreBuilder().add("/index.html", page).build(
      {{CspHash::Kind::Script, "'sha256-g'"}},
      {{"/index.html", {{CspHash::Kind::Script, "'sha256-p'"}, {CspHash::Kind::Style, "'sha256-s'"}}}});
  Csp policy{"default-src 'none'; style-src https://cdn.example"s};
  auto asset = get_asset(store, policy, {}, "index.html");
  ASSERT_TRUE(asset);
  std::smatch nonce;
  const std::string html = text(asset->bytes);
  ASSERT_TRUE(std::regex_search(html, nonce, std::regex(R"re(nonce="(\d+)")re")));
  EXPECT_EQ(asset->csp_header, "default-src 'none'; script-src 'self' 'sha256-g' 'sha256-p'; style-src "
                               "https://cdn.example 'self' 'nonce-" + nonce[1].str() + "' 'sha256-s'");
}

TEST(AssetCsp, DisabledModificationLeavesDirectivesAlone) {
  const std::string page = "__CORVEL_SCRIPT_NONCE__ __CORVEL_STYLE_NONCE__";
  EmbeddedAssets store = StoreBuilder().add("/index.html", page).build();
  Csp policy = map_policy({{"default-src", {"'self'"}}});

  auto all_off = get_asset(store, policy, DisabledCspModificationKind{true}, "index.html");
  ASSERT_TRUE(all_off);
  EXPECT_EQ(text(all_off->bytes), page);
  EXPECT_EQ(all_off->csp_header, "default-src 'self'");

  auto script_off =
      get_asset(store, policy, DisabledCspModificationKind{std::vector<std::string>{"script-src"}}, "index.html");
  ASSERT_TRUE(script_off);
  std::smatch m;
  const std::string html = text(script_off->bytes);
  ASSERT_TRUE(std::regex_match(html, m, std::regex(R"re(__CORVEL_SCRIPT_NONCE__ (\d+))re")));
  EXPECT_EQ(script_off->csp_header, "default-src 'self'; style-src 'self' 'nonce-" + m[1].str() + "'");
}

TEST(AssetCsp, OnlyHtmlKeysAreProcessed) {
  EmbeddedAssets store = StoreBuilder().add("/index.html", "__CORVEL_SCRIPT_NONCE__").add("/app.js", "__CORVEL_SCRIPT_NONCE__").build();
  Csp policy = map_policy({{"script-src", {"'self'"}}});
  auto script = get_asset(store, policy, {}, "app.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(text(script->bytes), "__CORVEL_SCRIPT_NONCE__");
  EXPECT_FALSE(script->csp_header);
  // A missing script falls back to the page, which is HTML and so gets the policy.
  auto fallback = get_asset(store, policy, {}, "missing.js");
  ASSERT_TRUE(fallback);
  EXPECT_TRUE(fallback->csp_header);
  EXPECT_EQ(fallback->mime_type, "text/javascript");
}

TEST(CspPolicy, ParsesTextAndWritesTheHeader) {
  CspDirectives parsed = csp_directives(Csp{"default-src 'self';  script-src  a b ; ;upgrade-insecure-requests;"s});
  EXPECT_EQ(parsed, (CspDirectives{{"default-src", {"'self'"}}, {"script-src", {"a", "b"}},
                                   {"upgrade-insecure-requests", {}}}));
  EXPECT_EQ(csp_header_value(parsed), "default-src 'self'; script-src a b; upgrade-insecure-requests");
  EXPECT_EQ(csp_header_value({}), "");

  CspDirectives directives{{"script-src", {"'self'", "x"}}};
  std::string page = "no tokens";
  replace_csp_nonce(page, "__CORVEL_SCRIPT_NONCE__", directives, "script-src", {});
  EXPECT_EQ(page, "no tokens");
  EXPECT_EQ(directives, (CspDirectives{{"script-src", {"'self'", "x"}}}));
}

TEST(HeaderConfig, WritesSourcesInTableOrder) {
  HeaderConfig config;
  EXPECT_TRUE(config.entries().empty());
  config.corvel_custom_header = HeaderSource{"last"};
  config.access_control_allow_credentials = HeaderSource{"true"};
  config.cross_origin_opener_policy = HeaderSource{std::vector<std::string>{}};
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(config.entries(), (Pairs{{"Access-Control-Allow-Credentials", "true"},
                                     {"Cross-Origin-Opener-Policy", ""},
                                     {"Corvel-Custom-Header", "last"}}));
  EXPECT_EQ((HeaderSource{std::vector<std::string>{"a", "b", "c"}}.to_header_value()), "a, b, c");
  EXPECT_EQ((HeaderSource{std::vector<std::pair<std::string, std::string>>{{"k", "v"}}}.to_header_value()), "k v");
}

}  // namespace
}  // namespace corvel
