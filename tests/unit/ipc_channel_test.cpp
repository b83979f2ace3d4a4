/*
 * Checks how channel ids are read from their string form, and the queue that holds message bodies
 * until a webview fetches them. A push returns the id under which the body waits, and take hands
 * it over once. Ids are counted per webview label.
 */
#include "engine/ipc/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

TEST(JavaScriptChannelId, ParsesThePrefixAndAnUnsignedId) {
  struct Case {
    std::string text;
    std::string fault;  // empty: parses
    CallbackFn id = 0;
  };
  // The id is an unsigned 32-bit number: 4294967295 is the largest that parses, and one more is
  // refused. A single plus sign is accepted. The prefix is checked first, so a wrong one gives the
  // string error whatever follows.
  const std::vector<Case> cases = {
      {"__CHANNEL__:5", "", 5},
      {"__CHANNEL__:+42", "", 42},
      {"__CHANNEL__:4294967295", "", 4294967295u},
      {"__CHANNEL__:", "invalid channel ID"},
      {"__CHANNEL__:-1", "invalid channel ID"},
      {"__CHANNEL__:4294967296", "invalid channel ID"},
      {"__CHANNEL__:5x", "invalid channel ID"},
      {"__CHANNEL__:++5", "invalid channel ID"},
      {"__CHANNEL_", "invalid channel string"},
      {"__channel__:5", "invalid channel string"},
      {"", "invalid channel string"},
  };
  for (const auto& c : cases) {
    auto parsed = JavaScriptChannelId::parse(c.text);
    if (c.fault.empty()) {
      ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
      EXPECT_EQ(parsed->id(), c.id);
    } else {
      // An unexpected success is shown as `<parsed>`, so error() is not called on a result that
      // has none.
      EXPECT_EQ(parsed ? "<parsed>" : parsed.error(), c.fault) << c.text;
    }
  }
}

TEST(JavaScriptChannelId, ArgumentValuesNameTheValue) {
  EXPECT_EQ(JavaScriptChannelId::from_json("__CHANNEL__:3")->id(), 3u);
  // A string is quoted in the message without its JSON quotes, and any other value as its JSON
  // text.
  EXPECT_EQ(JavaScriptChannelId::from_json("nope").error(),
            "invalid channel value `nope`, expected a string in the `__CHANNEL__:ID` format");
  EXPECT_EQ(JavaScriptChannelId::from_json(17).error(),
            "invalid channel value `17`, expected a string in the `__CHANNEL__:ID` format");
}

TEST(ChannelDataIpcQueue, IdsCountUpAndEachBodyIsFetchedOnce) {
  ChannelDataIpcQueue queue;
  // Tells the queue that the webview the message was meant for is still there.
  const auto current = [] { return true; };
  EXPECT_EQ(queue.push("main", InvokeResponseBody::json_text("[1]"), current), 0u);
  EXPECT_EQ(queue.push("main", InvokeResponseBody::raw_bytes({1, 2}), current), 1u);
  EXPECT_EQ(queue.push("other", InvokeResponseBody::json_text("{}"), current), 0u);

  auto first = queue.take("main", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->json(), "[1]");
  // The first take removed the body.
  EXPECT_FALSE(queue.take("main", 0));
  auto second = queue.take("main", 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->raw(), (std::vector<uint8_t>{1, 2}));
  EXPECT_FALSE(queue.take("main", 7));
  EXPECT_FALSE(queue.take("nobody", 0));
  // The counter keeps going after fetches.
  EXPECT_EQ(queue.push("main", InvokeResponseBody::json_text("2"), current), 2u);
}

TEST(ChannelDataIpcQueue, ReplacedOrClosedWebviewsGetNothing) {
  ChannelDataIpcQueue queue;
  // When the callback says no, nothing is stored and no id is used up: the next push still gets 0.
  EXPECT_FALSE(queue.push("main", InvokeResponseBody::json_text("[]"), [] { return false; }));
  EXPECT_FALSE(queue.take("main", 0));

  EXPECT_EQ(queue.push("main", InvokeResponseBody::json_text("[]"), [] { return true; }), 0u);
  // Drops the waiting bodies together with the counter for this label.
  queue.remove_webview("main");
  EXPECT_FALSE(queue.take("main", 0));
  // A webview that comes back under the label starts afresh.
  EXPECT_EQ(queue.push("main", InvokeResponseBody::json_text("[]"), [] { return true; }), 0u);
}

}  // namespace
}  // namespace corvel
