/*
 * Starts from a request that parses, changes one or more of its fields and checks what
 * parse_invoke_request makes of it. request_of turns a Fields value into an HttpRequest, and
 * failure_of runs the parser and reduces the outcome to one string: the error's text, or
 * "<parsed>" on success. Tests that look at the parsed call run the parser themselves. The fault
 * tests compare texts, mostly whole ones, so the wording of an error is part of what is held fixed
 * here.
 */
#include "engine/ipc/request_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvel {
namespace {

// The defaults together form a call that parses, so a test changes only the part it is about. In
// the optional members nullopt means that the header is absent, which the parser reports
// differently from a header that is present but empty. The order of the members matters:
// FaultsAreReportedInParsingOrder fills them by position.
struct Fields {
  // %3A is ':' and %7C is '|', so the decoded command is "plugin:window|set_title".
  std::string uri = "ipc://localhost/plugin%3Awindow%7Cset_title";
  std::optional<std::string> content_type = "application/json";
  std::optional<std::string> key = "0123456789abcdefghij";
  std::optional<std::string> origin = "https://auth.example.com";
  std::optional<std::string> callback = "12";
  std::optional<std::string> error = "34";
  std::string body = R"({"title":"x"})";
};

HttpRequest request_of(const Fields& f) {
  HttpRequest request;
  request.method = "POST";
  request.uri = f.uri;
  auto set = [&](const char* name, const std::optional<std::string>& value) {
    // An empty string still adds the header. That is how the "callback empty" row gets past the
    // missing-header check and reaches the numeric one.
    if (value) request.headers.append(name, *value);
  };
  set("Content-Type", f.content_type);
  set("Corvel-Invoke-Key", f.key);
  set("Origin", f.origin);
  set("Corvel-Callback", f.callback);
  set("Corvel-Error", f.error);
  request.body.assign(f.body.begin(), f.body.end());
  return request;
}

std::string failure_of(const Fields& f) {
  auto parsed = parse_invoke_request(request_of(f));
  // No error text expected here equals "<parsed>", so tables that mix accepted and refused input
  // can compare one string.
  return parsed ? "<parsed>" : parsed.error();
}

TEST(IpcRequestParser, ReadsEveryPartOfAJsonCall) {
  auto parsed = parse_invoke_request(request_of({}));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->cmd, "plugin:window|set_title");
  EXPECT_EQ(parsed->invoke_key, "0123456789abcdefghij");
  EXPECT_EQ(parsed->url, "https://auth.example.com");
  EXPECT_EQ(parsed->callback, 12u);
  EXPECT_EQ(parsed->error, 34u);
  ASSERT_FALSE(parsed->body.is_raw());
  EXPECT_EQ(parsed->body.json(), nlohmann::json({{"title", "x"}}));
  // The header was added as "Corvel-Callback" and is looked up in lower case, so the lookup must
  // ignore case. The headers must also survive parsing, next to the fields read out of them.
  EXPECT_EQ(parsed->headers.get("corvel-callback"), "12");
}

TEST(IpcRequestParser, CommandNameComesFromThePath) {
  struct Case {
    std::string uri;
    std::string cmd;
  };
  // The query and fragment are cut off, exactly one leading slash is dropped ("//double" leaves
  // "/double"), and escapes are decoded. An empty path gives an empty command and still parses.
  // The last row states its length of 3, because a string built from the bare literal would end at
  // the NUL and expect just "a".
  const std::vector<Case> cases = {
      {"ipc://localhost/plugin%3Aapp%7Cversion?x=1#frag", "plugin:app|version"},
      {"ipc://localhost//double", "/double"},
      {"ipc://localhost/", ""},
      {"ipc://localhost/a%zzb%4", "a%zzb%4"},         // broken escapes stay as they are
      {"ipc://localhost/x%FFy", "x\xEF\xBF\xBDy"},     // not UTF-8: replacement character
      {"ipc://localhost/%E2%82%AC", "\xE2\x82\xAC"},  // the euro sign
      {"ipc://localhost/a%00b", std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    Fields f;
    f.uri = c.uri;
    auto parsed = parse_invoke_request(request_of(f));
    ASSERT_TRUE(parsed) << c.uri << ": " << parsed.error();
    EXPECT_EQ(parsed->cmd, c.cmd) << c.uri;
  }
}

TEST(IpcRequestParser, EmptyJsonBodyIsAnEmptyObject) {
  Fields f;
  // Empty text is not valid JSON, so the parser has to treat this case apart from the reader and
  // supply {}.
  f.body = "";
  auto parsed = parse_invoke_request(request_of(f));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->body.json(), nlohmann::json::object());
}

TEST(IpcRequestParser, RawBodyIsMovedNotCopied) {
  struct Case {
    std::optional<std::string> content_type;
  };
  // A missing Content-Type means raw bytes, and so does one holding a control or non-ASCII byte,
  // where the key and Origin headers would give an error. The last row shows that the type is
  // matched without regard to case.
  for (const auto& c : std::vector<Case>{{"application/octet-stream"}, {std::nullopt}, {"application/json\x01"},
                                         {"application/j\xC3\xA9son"}, {"Application/Octet-Stream"}}) {
    Fields f;
    f.content_type = c.content_type;
    f.body = std::string(64, '\x07');
    HttpRequest request = request_of(f);
    // The address must be taken before the request is moved from. Finding the same address in the
    // parsed body shows that the buffer itself changed hands, since a copy would live elsewhere.
    const uint8_t* bytes = request.body.data();
    auto parsed = parse_invoke_request(std::move(request));
    ASSERT_TRUE(parsed) << c.content_type.value_or("<none>") << ": " << parsed.error();
    ASSERT_TRUE(parsed->body.is_raw());
    EXPECT_EQ(parsed->body.raw().size(), 64u);
    EXPECT_EQ(parsed->body.raw().data(), bytes);
  }
}

// Each row breaks a single field of a call that otherwise parses, so the expected text can come
// only from that field. The headers are checked in stages: present, then readable as text, then
// well formed.
TEST(IpcRequestParser, EachFaultHasItsText) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*change)(Fields&);
    std::string text;
  };
  // A malformed media type is "unknown", while a well-formed one without support is "not
  // implemented" and quoted back. JSON with a charset falls in the second group. Ids must be
  // decimal and fit 32 bits: 4294967296 is 2^32, one too many, and a sign, a hex prefix or an
  // empty value is refused as well.
  const std::vector<Case> cases = {
      {"no media type", [](Fields& f) { f.content_type = "application"; }, "unknown content type"},
      {"bad parameter", [](Fields& f) { f.content_type = "application/json; charset"; }, "unknown content type"},
      {"text", [](Fields& f) { f.content_type = "text/plain"; }, "content type text/plain is not implemented"},
      {"json with charset", [](Fields& f) { f.content_type = "application/json; charset=utf-8"; },
       "content type application/json; charset=utf-8 is not implemented"},
      {"no key", [](Fields& f) { f.key.reset(); }, "missing Corvel-Invoke-Key header"},
      {"key not text", [](Fields& f) { f.key = "k\x7f"; }, "Corvel invoke key header value must be a string"},
      {"no origin", [](Fields& f) { f.origin.reset(); }, "missing Origin header"},
      {"origin not text", [](Fields& f) { f.origin = "https://\xC3\xA9.com"; }, "Origin header value must be a string"},
      {"origin null", [](Fields& f) { f.origin = "null"; }, "Origin header is not a valid URL"},
      {"origin relative", [](Fields& f) { f.origin = "/index.html"; }, "Origin header is not a valid URL"},
      {"no callback", [](Fields& f) { f.callback.reset(); }, "missing Corvel-Callback header"},
      {"callback not text", [](Fields& f) { f.callback = "1\x80"; }, "Corvel callback header value must be a string"},
      {"callback negative", [](Fields& f) { f.callback = "-1"; },
       "Corvel callback header value must be a numeric string"},
      {"callback too large", [](Fields& f) { f.callback = "4294967296"; },
       "Corvel callback header value must be a numeric string"},
      {"callback empty", [](Fields& f) { f.callback = ""; }, "Corvel callback header value must be a numeric string"},
      {"callback hex", [](Fields& f) { f.callback = "0x10"; }, "Corvel callback header value must be a numeric string"},
      {"no error id", [](Fields& f) { f.error.reset(); }, "missing Corvel-Error header"},
      {"error not text", [](Fields& f) { f.error = "\x01"; }, "Corvel error header value must be a string"},
      {"error too large", [](Fields& f) { f.error = "99999999999"; }, "Corvel error header value must be a numeric string"},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so that no change leaks into the next one.
    Fields f;
    c.change(f);
    EXPECT_EQ(failure_of(f), c.text) << c.what;
  }
}

TEST(IpcRequestParser, LargestCallbackIdIsAccepted) {
  Fields f;
  // 4294967295 is 2^32 - 1, the largest value that fits, and 0 below is the smallest. Both are
  // valid ids.
  f.callback = "4294967295";
  f.error = "0";
  auto parsed = parse_invoke_request(request_of(f));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->callback, 4294967295u);
  EXPECT_EQ(parsed->error, 0u);
}

TEST(IpcRequestParser, BadJsonBodyGivesTheReadersText) {
  Fields f;
  f.body = "{\"a\":";
  // rfind with position 0 can match only at the start, so this is a starts-with test. The rest of
  // the message is the JSON library's own wording and is left open.
  EXPECT_EQ(failure_of(f).rfind("[json.exception.parse_error", 0), 0u) << failure_of(f);
}

// Wraps inner in the given number of arrays: nested(2, "1") is "[[1]]".
std::string nested(size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(IpcRequestParser, DeeplyNestedBodiesAreRefusedBeforeAnyCommandSeesThem) {
  Fields f;
  f.uri = "ipc://localhost/plugin%3Aevent%7Cemit";
  // The surrounding object adds one level to the 70000 arrays. The expected text is the depth
  // error, not one from the JSON library.
  f.body = R"({"event":"x","payload":)" + nested(70000) + "}";
  EXPECT_EQ(failure_of(f), "JSON nested deeper than 512 levels");

  struct Case {
    std::string body;
    bool accepted;
  };
  // Objects and arrays count alike, so an object around 511 arrays is exactly at the limit of 512
  // and one around 512 is over it. In the last row the string holds one escaped backslash and ends
  // at the next quote. A scan that took that quote as escaped would read the 512 arrays after it
  // as text and let 513 levels through.
  const std::vector<Case> cases = {
      {nested(512), true},
      {nested(513), false},
      {R"({"a":)" + nested(511) + "}", true},
      {R"({"a":)" + nested(512) + "}", false},
      // Brackets inside strings, escaped quotes included, are text.
      {R"({"s":")" + std::string(600, '[') + R"(\"[[[\\"})", true},
      {R"(["\\", )" + nested(512) + "]", false},
  };
  for (const auto& c : cases) {
    f.body = c.body;
    const std::string text = failure_of(f);
    if (c.accepted) {
      EXPECT_EQ(text, "<parsed>") << c.body.substr(0, 40);
    } else {
      EXPECT_EQ(text, "JSON nested deeper than 512 levels") << c.body.substr(0, 40);
    }
  }
}

// With everything wrong, the faults surface one at a time in parsing order.
TEST(IpcRequestParser, FaultsAreReportedInParsingOrder) {
  // Filled by position: uri, content type, key, origin, callback, error and body. All but the uri
  // are missing or malformed.
  Fields f{"ipc://localhost/cmd", "text plain", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "{"};
  // Each entry repairs one fault and names the error that must show up next. The content type is
  // judged twice: its form before the other headers, and whether it is supported only after all of
  // them, when the body is about to be read. The empty text in the last entry stands for a JSON
  // reader error, which is compared by prefix.
  const std::vector<std::pair<void (*)(Fields&), std::string>> fixes = {
      {[](Fields& f) { f.content_type = "text/plain"; }, "missing Corvel-Invoke-Key header"},
      {[](Fields& f) { f.key = "key"; }, "missing Origin header"},
      {[](Fields& f) { f.origin = "corvel://localhost"; }, "missing Corvel-Callback header"},
      {[](Fields& f) { f.callback = "1"; }, "missing Corvel-Error header"},
      {[](Fields& f) { f.error = "2"; }, "content type text/plain is not implemented"},
      {[](Fields& f) { f.content_type = "application/json"; }, ""},
  };
  EXPECT_EQ(failure_of(f), "unknown content type");
  for (const auto& [fix, next] : fixes) {
    // The repairs add up on the same f, so the order of the entries matters.
    fix(f);
    const std::string text = failure_of(f);
    if (next.empty()) {
      EXPECT_EQ(text.rfind("[json.exception.parse_error", 0), 0u) << text;
    } else {
      EXPECT_EQ(text, next);
    }
  }
}

}  // namespace
}  // namespace corvel
