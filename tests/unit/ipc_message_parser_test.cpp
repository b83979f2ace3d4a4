/*
 * Pins how the JSON text of a posted invoke becomes a request, and the error text when it does
 * not. A message needs cmd, callback, error, payload and the invoke key; options may add headers
 * and a flag; the page URL comes from the caller and not from the text. The tests compare either
 * the fields of the parsed request or the error string. The last one runs its texts through both
 * parse_ipc_message and parse_ipc_message_generally, which must agree.
 */
#include "engine/ipc/message_parser.h"
#include "engine/ipc/plain_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

constexpr const char* kPage = "https://auth.example.com/login";

// Reads the error only on failure; a text that parses gives a marker that matches no expected
// error, so the comparison shows it.
std::string failure_of(const std::string& text) {
  auto parsed = parse_ipc_message(text, kPage);
  return parsed ? "<parsed>" : parsed.error();
}

// The error id is the largest u32 and must survive unchanged. A member the parser does not know is
// skipped, and headers are found whatever the case of their names: X-One is read back as x-one.
TEST(IpcMessageParser, ReadsEveryMember) {
  const std::string text = R"({"cmd":"plugin:event|listen","callback":1,"error":4294967295,
    "payload":{"event":"x","n":[1,2]},
    "options":{"headers":{"X-One":"1","x-two":"two words"},"customProtocolIpcBlocked":true},
    "__CORVEL_INVOKE_KEY__":"key","unknown":[1]})";
  auto parsed = parse_ipc_message(text, kPage);
  ASSERT_TRUE(parsed) << parsed.error();
  const InvokeRequest& request = parsed->request;
  EXPECT_EQ(request.cmd, "plugin:event|listen");
  EXPECT_EQ(request.callback, 1u);
  EXPECT_EQ(request.error, 4294967295u);
  EXPECT_EQ(request.invoke_key, "key");
  EXPECT_EQ(request.url, kPage);
  ASSERT_FALSE(request.body.is_raw());
  EXPECT_EQ(request.body.json(), nlohmann::json::parse(R"({"event":"x","n":[1,2]})"));
  EXPECT_EQ(request.headers.get("x-one"), "1");
  EXPECT_EQ(request.headers.get("X-Two"), "two words");
  EXPECT_TRUE(parsed->custom_protocol_ipc_blocked);
}

// All five forms must give the same defaults, a false flag and no headers. The empty string leaves
// the member out altogether. A null payload is a present payload and arrives as JSON null.
TEST(IpcMessageParser, OptionsMayBeAbsentNullOrPartial) {
  for (const std::string options : {"", R"(,"options":null)", R"(,"options":{})", R"(,"options":{"headers":{}})",
                                    R"(,"options":{"customProtocolIpcBlocked":false})"}) {
    const std::string text =
        R"({"cmd":"c","callback":0,"error":0,"payload":null,"__CORVEL_INVOKE_KEY__":"k")" + options + "}";
    auto parsed = parse_ipc_message(text, kPage);
    ASSERT_TRUE(parsed) << options << ": " << parsed.error();
    EXPECT_FALSE(parsed->custom_protocol_ipc_blocked);
    EXPECT_TRUE(parsed->request.headers.entries().empty());
    EXPECT_TRUE(parsed->request.body.json().is_null());
  }
}

// The empty object lacks all five members and is reported for cmd, the first of them; the other
// texts lack one each.
TEST(IpcMessageParser, MissingMembersAreNamed) {
  struct Case {
    std::string text;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {R"({})", "missing field `cmd`"},
      {R"({"cmd":"c","error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})", "missing field `callback`"},
      {R"({"cmd":"c","callback":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})", "missing field `error`"},
      {R"({"cmd":"c","callback":0,"error":0,"__CORVEL_INVOKE_KEY__":"k"})", "missing field `payload`"},
      {R"({"cmd":"c","callback":0,"error":0,"payload":{}})", "missing field `__CORVEL_INVOKE_KEY__`"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.text), c.fault) << c.text;
}

// An object built by a JSON library keeps one value per key, so a repeat can no longer be seen
// once the text is parsed; the check has to work on the text itself.
TEST(IpcMessageParser, RepeatedMembersAreFoundOnTheRawText) {
  // Complete but for cmd: with a cmd in front it parses, and a member it already holds becomes a
  // repeat when appended. In the third case payload stands once here and once in the tail.
  const std::string rest = R"("callback":0,"error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k")";
  struct Case {
    std::string text;
    std::string fault;  // empty: parses
  };
  const std::vector<Case> cases = {
      {R"({"cmd":"a","cmd":"b",)" + rest + "}", "duplicate field `cmd`"},
      {R"({"cmd":"a",)" + rest + R"(,"__CORVEL_INVOKE_KEY__":"k"})", "duplicate field `__CORVEL_INVOKE_KEY__`"},
      {R"({"cmd":"a",)" + rest + R"(,"payload":1})", "duplicate field `payload`"},
      {R"({"cmd":"a",)" + rest + R"(,"options":{"headers":{},"headers":{}}})", "duplicate field `headers`"},
      {R"({"cmd":"a",)" + rest +
           R"(,"options":{"customProtocolIpcBlocked":true,"customProtocolIpcBlocked":true}})",
       "duplicate field `customProtocolIpcBlocked`"},
      {R"({"cmd":"a",)" + rest + R"(,"options":{},"options":{}})", "duplicate field `options`"},
      // Only the message's own members count.
      {R"({"cmd":"a",)" + rest + R"(,"x":1,"x":2})", ""},
      {R"({"cmd":"a","callback":0,"error":0,"payload":{"cmd":1,"cmd":2,"o":{"headers":1,"headers":2}},)"
       R"("__CORVEL_INVOKE_KEY__":"k"})",
       ""},
      {R"({"cmd":"a",)" + rest + R"(,"options":{"headers":{"a":"1"},"extra":{"headers":1,"headers":2}}})", ""},
      // An "options" inside the payload is the command's, and the message's own comes after it.
      {R"({"cmd":"a","callback":0,"error":0,"payload":{"options":{"headers":1,"headers":2}},)"
       R"("options":{"headers":{}},"__CORVEL_INVOKE_KEY__":"k"})",
       ""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_ipc_message(c.text, kPage);
    if (c.fault.empty()) {
      EXPECT_TRUE(parsed) << c.text << ": " << parsed.error();
    } else {
      EXPECT_EQ(parsed ? "<parsed>" : parsed.error(), c.fault) << c.text;
    }
  }
}

// A number outside u32 is an invalid value, anything of another kind an invalid type: -1 and
// 4294967296 are one step beyond either end of the range, while "1" is a string.
TEST(IpcMessageParser, WrongValuesFail) {
  const auto message = [](const std::string& member, const std::string& value) {
    nlohmann::json base = {{"cmd", "c"}, {"callback", 0}, {"error", 0}, {"payload", {}}, {"__CORVEL_INVOKE_KEY__", "k"}};
    std::string text = base.dump();
    // Drops the closing brace so that the member can be appended as text, which lets value be any
    // JSON fragment: {...} becomes {...,"options":[]}.
    text.pop_back();
    return text + ",\"" + member + "\":" + value + "}";
  };
  struct Case {
    std::string text;
    std::string fault;
  };
  // In the raw literals \n is the JSON escape, in the expected text it is a real line break: the
  // error quotes the header value after decoding.
  const std::vector<Case> cases = {
      {R"({"cmd":"c","callback":-1,"error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"cmd":"c","callback":0,"error":4294967296,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"cmd":"c","callback":"1","error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})",
       "invalid type: string \"1\", expected u32"},
      {R"({"cmd":1,"callback":0,"error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k"})",
       "invalid type: integer `1`, expected a string"},
      {message("options", R"({"headers":{"bad name":"v"}})"), "invalid header `bad name` `v`"},
      {message("options", R"({"headers":{"":"v"}})"), "invalid header `` `v`"},
      {message("options", R"({"headers":{"x-a":"line\nbreak"}})"), "invalid header `x-a` `line\nbreak`"},
      {message("options", R"({"headers":{"x-a":1}})"), "invalid type: integer `1`, expected a string"},
      {message("options", R"({"customProtocolIpcBlocked":"yes"})"),
       "invalid type: string \"yes\", expected a boolean"},
      {message("options", "[]"), "invalid type: sequence, expected struct RequestOptions"},
      {"[1]", "invalid type: sequence, expected struct Message"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of(c.text), c.fault) << c.text;
  EXPECT_EQ(failure_of("{\"cmd\":").rfind("[json.exception.parse_error", 0), 0u);
}

TEST(IpcMessageParser, APayloadMayNestAsDeeplyAsOnTheSchemeTransportAndNoDeeper) {
  // Puts the given number of nested arrays into the payload object, which is itself one level. So
  // 511 arrays make 512 levels and pass, and 512 make 513 and fail; the enclosing message object
  // is not counted.
  auto with_payload = [](size_t levels) {
    return R"({"cmd":"plugin:event|emit","callback":0,"error":1,"__CORVEL_INVOKE_KEY__":"k","payload":{"event":"x",)"
           R"("payload":)" +
           std::string(levels, '[') + std::string(levels, ']') + "}}";
  };
  // The payload object and 511 arrays inside it: 512 levels.
  auto parsed = parse_ipc_message(with_payload(511), kPage);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(failure_of(with_payload(512)), "JSON nested deeper than 512 levels");
  // Far beyond the limit the answer stays an ordinary error, which a reader that recursed without
  // a bound could not promise.
  EXPECT_EQ(failure_of(with_payload(70000)), "JSON nested deeper than 512 levels");
}

TEST(IpcMessageParser, HeaderValuesMayHoldTabsAndUtf8) {
  const std::string text = R"({"cmd":"c","callback":0,"error":0,"payload":{},"__CORVEL_INVOKE_KEY__":"k",)"
                           R"("options":{"headers":{"X-Name":"a\tb \u00e9"}}})";
  auto parsed = parse_ipc_message(text, kPage);
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->request.headers.get("x-name"), "a\tb \xC3\xA9");
}

// The bridge's own messages are read without the general reader; near misses go to it. Either
// way the result is the general reader's, to the error text.
TEST(IpcMessageParser, ThePlainReaderAgreesWithTheGeneralReader) {
  const std::string key = R"("__CORVEL_INVOKE_KEY__":"k")";
  // The callback ids probe the overflow check: 4294967295 fits, 4294967296 is one too many, and
  // 42949672950 has a digit more, which 32-bit arithmetic would wrap.
  struct Case {
    std::string text;
    bool plain;  // delimited by the plain reader (the payload and options are read after it)
  };
  // A true flag says that the members could be told apart, not that the message is valid: the
  // payloads {"a":} and 1 2 are delimited and fail afterwards. Escapes in member names or in cmd,
  // numbers other than plain u32 digits, repeated members and text after the closing brace go to
  // the general reader.
  const std::vector<Case> cases = {
      {R"({"cmd":"plugin:test|echo","callback":3536134804,"error":0,"payload":{},"options":{},)" + key + "}", true},
      {" \t\r\n{ \"cmd\" : \"c\" , \"callback\" : 7 ,\"error\":8,\"payload\": [1, \"]}\\\"\" ] ,\n" + key + " }\n", true},
      {R"({"cmd":"c","callback":1,"error":2,"payload":"x","options":{"customProtocolIpcBlocked":true,"headers":{"A":"b"}},)" + key + R"(,"other":{"n":[null]}})", true},
      {R"({"cmd":"c","callback":4294967295,"error":2,"payload":null,)" + key + "}", true},
      {R"({"cmd":"c","callback":4294967296,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":42949672950,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":01,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":-0,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":1.5,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":1e2,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":"1","error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"\u0063","callback":1,"error":2,"payload":null,)" + key + "}", false},
      {"{\"cmd\":\"\xc3\xa9\",\"callback\":1,\"error\":2,\"payload\":null," + key + "}", false},
      {R"({"\u0063md":"c","callback":1,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","cmd":"d","callback":1,"error":2,"payload":null,)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,"options":{"headers":{},"headers":{}},)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,"options":{"head\u0065rs":{},"headers":{}},)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,"options":{"headers":{"A":1}},)" + key + "}", true},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,"options":5,)" + key + "}", true},
      {"{\"cmd\":\"c\",\"callback\":1,\"error\":2,\"payload\":\xef\xbb\xbf{}," + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":{"a":},)" + key + "}", true},
      {R"({"cmd":"c","callback":1,"error":2,"payload":1 2,)" + key + "}", true},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,"other":[},)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,)" + key + "} x", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":null,)" + key + ",}", false},
      {R"({"cmd":"c","callback":1,"error":2,)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,"payload":"unterminated,)" + key + "}", false},
      {R"({"cmd":"c","callback":1,"error":2,)" + key + R"(,"payload":{})" + std::string(1, '\0') + "}", false},
      {"[]", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // The flag is checked on its own because the parsed result cannot show which reader produced
    // it.
    EXPECT_EQ(read_plain_message(c.text).has_value(), c.plain) << c.text;
    auto parsed = parse_ipc_message(c.text, kPage);
    auto general = parse_ipc_message_generally(c.text, kPage);
    // Must stop the test on a mismatch: the lines below read error() or the request of both
    // results and need the same outcome in each.
    ASSERT_EQ(static_cast<bool>(parsed), static_cast<bool>(general)) << c.text;
    if (!parsed) {
      EXPECT_EQ(parsed.error(), general.error()) << c.text;
      continue;
    }
    EXPECT_EQ(parsed->request.cmd, general->request.cmd) << c.text;
    EXPECT_EQ(parsed->request.callback, general->request.callback) << c.text;
    EXPECT_EQ(parsed->request.error, general->request.error) << c.text;
    EXPECT_EQ(parsed->request.invoke_key, general->request.invoke_key) << c.text;
    EXPECT_EQ(parsed->request.headers.entries(), general->request.headers.entries()) << c.text;
    EXPECT_EQ(parsed->custom_protocol_ipc_blocked, general->custom_protocol_ipc_blocked) << c.text;
    EXPECT_EQ(parsed->request.body.json(), general->request.body.json()) << c.text;
  }
}

}  // namespace
}  // namespace corvel
