/*
 * Checks how the answer to an IPC call is written for the web view: as a callback script, as an
 * HTTP response or through a channel. The functions are called directly, with no web view or
 * running app. Size limits are tested from both sides, and object_of_size supplies JSON of an
 * exact length for that. The tests share no state, so they can run in any order.
 */
#include "engine/ipc/responder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ipc/channel.h"

namespace corvel {
namespace {

std::string body_text(const HttpResponse& response) { return {response.body.begin(), response.body.end()}; }

// A JSON object text of exactly `size` bytes.
std::string object_of_size(size_t size) {
  // The shell is 8 characters, so a size of 10240 gives 10232 letters. A size below 8 would wrap
  // the unsigned subtraction round to a huge count.
  const std::string shell = R"({"k":""})";
  return R"({"k":")" + std::string(size - shell.size(), 'a') + R"("})";
}

TEST(CallbackScript, SmallValuesAreWrittenAsThey) {
  struct Case {
    std::string json;
    std::string script;
  };
  const std::vector<Case> cases = {
      {"null", "window.__CORVEL_INTERNALS__.runCallback(7, null)"},
      {R"({"a":"it's"})", R"(window.__CORVEL_INTERNALS__.runCallback(7, {"a":"it's"}))"},
      {R"("text")", R"(window.__CORVEL_INTERNALS__.runCallback(7, "text"))"},
  };
  for (const auto& c : cases) {
    auto script = format_callback_script(7, c.json);
    ASSERT_TRUE(script) << script.error();
    EXPECT_EQ(*script, c.script);
  }
}

TEST(CallbackScript, LargeObjectsAndArraysGoThroughJsonParse) {
  const std::string prefix = "window.__CORVEL_INTERNALS__.runCallback(1, ";
  struct Case {
    std::string json;
    bool parsed_form;
  };
  std::string array_10241 = "[";
  // One bracket, 5119 pairs of a 1 and a comma, then a 1 and the closing bracket: 1 + 10238 + 2 =
  // 10241 characters.
  for (int i = 0; i < 5119; ++i) array_10241 += "1,";
  array_10241 += "1]";
  const std::vector<Case> cases = {
      {object_of_size(10240), false},
      {object_of_size(10241), true},
      {array_10241, true},
      {"\"" + std::string(20000, 'a') + "\"", false},  // a string is never wrapped
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(nlohmann::json::accept(c.json));
    auto script = format_callback_script(1, c.json);
    ASSERT_TRUE(script) << script.error();
    // Cuts off the start of the call and its closing parenthesis, which leaves just the second
    // argument.
    const std::string value = script->substr(prefix.size(), script->size() - prefix.size() - 1);
    if (c.parsed_form) {
      EXPECT_EQ(value, "JSON.parse('" + c.json + "')") << c.json.size();
    } else {
      EXPECT_EQ(value, c.json) << c.json.size();
    }
  }
}

TEST(CallbackScript, JsonParseFormEscapesQuotesAndBackslashes) {
  // The raw string puts two backslashes in the JSON, and the padding brings it to 10316
  // characters, past the limit for the plain form. Inside the single-quoted script string each
  // backslash is doubled, so two become four, and the apostrophe gains one.
  const std::string json = R"({"k":"it's \\ )" + std::string(10300, 'a') + R"("})";
  auto script = format_callback_script(2, json);
  ASSERT_TRUE(script) << script.error();
  EXPECT_NE(script->find(R"(JSON.parse('{"k":"it\'s \\\\ aaa)"), std::string::npos);
}

// undefined and [1,] are valid JavaScript but not JSON, so they show that the text is held to the
// JSON grammar before it goes into a script.
TEST(CallbackScript, InvalidJsonCannotBeFormatted) {
  for (const std::string text : {"", "{", "undefined", "[1,]"}) {
    EXPECT_FALSE(format_callback_script(1, text)) << text;
  }
}

TEST(CustomSchemeResponse, StatusIsAlways200AndTheHeaderTellsTheOutcome) {
  struct Case {
    InvokeResponse response;
    std::string content_type;
    std::string corvel_response;
    std::string body;
  };
  std::vector<Case> cases;
  cases.push_back({InvokeResponseBody::json_text(R"({"a":1})"), "application/json", "ok", R"({"a":1})"});
  // The length is given because the first byte is zero, and a std::string built from the bare
  // literal would end there.
  cases.push_back({InvokeResponseBody::raw_bytes({0, 1, 255}), "application/octet-stream", "ok",
                   std::string("\x00\x01\xff", 3)});
  cases.push_back({InvokeError::from_text("Command x not allowed by ACL"), "application/json", "error",
                   R"("Command x not allowed by ACL")"});
  for (auto& c : cases) {
    const HttpResponse response = invoke_http_response(std::move(c.response));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.get("Content-Type"), c.content_type);
    EXPECT_EQ(response.headers.get("Corvel-Response"), c.corvel_response);
    EXPECT_EQ(response.headers.get("Access-Control-Allow-Origin"), "*");
    // Across origins a script can read Corvel-Response only if this header lists it, and since
    // errors also come with status 200, that is where the outcome shows.
    EXPECT_EQ(response.headers.get("Access-Control-Expose-Headers"), "Corvel-Response");
    EXPECT_EQ(body_text(response), c.body);
  }
}

TEST(CustomSchemeResponse, RawAndJsonBodiesAreMovedNotCopied) {
  InvokeResponseBody raw = InvokeResponseBody::raw_bytes(std::vector<uint8_t>(100, 9));
  // The address is taken before the move: a moved vector hands over its buffer, so an equal
  // address afterwards means no copy was made.
  const uint8_t* bytes = raw.raw().data();
  EXPECT_EQ(invoke_http_response(std::move(raw)).body.data(), bytes);

  // A hundred characters do not fit the small buffer inside a std::string, where a move would copy
  // the text and change its address.
  InvokeResponseBody json = InvokeResponseBody::json_text(std::string(100, '1'));
  const auto* text = reinterpret_cast<const uint8_t*>(json.json().data());
  const HttpResponse response = invoke_http_response(std::move(json));
  EXPECT_EQ(response.body.data(), text);
  EXPECT_EQ(response.body.size(), 100u);
}

// An error goes out as a script whatever the flag says. The quoted bracket is a JSON string, so
// the bracket inside it must not make it count as an array.
TEST(MessagePathDelivery, ChannelOnlyForStructuresAndBytesWhenAllowed) {
  using D = MessageDelivery;
  struct Case {
    const char* what;
    InvokeResponse response;
    bool allowed;
    D delivery;
  };
  std::vector<Case> cases;
  cases.push_back({"error", InvokeError::from_text("no"), true, D::ErrorScript});
  cases.push_back({"error, blocked", InvokeError::from_text("no"), false, D::ErrorScript});
  cases.push_back({"object", InvokeResponseBody::json_text("{}"), true, D::Channel});
  cases.push_back({"array", InvokeResponseBody::json_text("[1]"), true, D::Channel});
  cases.push_back({"object, blocked", InvokeResponseBody::json_text("{}"), false, D::SuccessScript});
  cases.push_back({"string \"[\"", InvokeResponseBody::json_text(R"("[")"), true, D::SuccessScript});
  cases.push_back({"null", InvokeResponseBody::json_text("null"), true, D::SuccessScript});
  cases.push_back({"bytes", InvokeResponseBody::raw_bytes({1}), true, D::Channel});
  cases.push_back({"bytes, blocked", InvokeResponseBody::raw_bytes({1}), false, D::SuccessScript});
  for (const auto& c : cases) EXPECT_EQ(message_delivery(c.response, c.allowed), c.delivery) << c.what;
}

TEST(MessagePathDelivery, FetchIsNeverAnsweredThroughAChannel) {
  EXPECT_TRUE(channel_allowed(false, "plugin:window|title"));
  EXPECT_FALSE(channel_allowed(true, "plugin:window|title"));
  EXPECT_FALSE(channel_allowed(false, "plugin:__CORVEL_CHANNEL__|fetch"));
}

// Both limits are exclusive: raw bytes are inline up to a size of 1023 and JSON text up to 8191.
TEST(ChannelSend, InlineThresholds) {
  struct Case {
    InvokeResponseBody body;
    bool inline_;
  };
  std::vector<Case> cases;
  cases.push_back({InvokeResponseBody::raw_bytes(std::vector<uint8_t>(1023)), true});
  cases.push_back({InvokeResponseBody::raw_bytes(std::vector<uint8_t>(1024)), false});
  cases.push_back({InvokeResponseBody::json_text(object_of_size(8191)), true});
  cases.push_back({InvokeResponseBody::json_text(object_of_size(8192)), false});
  for (const auto& c : cases) {
    const size_t size = c.body.is_raw() ? c.body.raw().size() : c.body.json().size();
    EXPECT_EQ(delivers_inline(c.body), c.inline_) << (c.body.is_raw() ? "raw " : "json ") << size;
  }
}

}  // namespace
}  // namespace corvel
