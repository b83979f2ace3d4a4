// What the page receives when a call that came as a posted message is answered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/app_manager.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/invoke.h"
#include "engine/ipc/responder.h"
#include "engine/webview/webview.h"
#include "tests/support/recording_webview.h"

namespace corvel {
namespace {

using testing_support::ScriptRecorder;

// A webview without an application: its handle holds no manager, so no queue is at hand and the
// answers have to travel in the script itself. recorder comes first because webview is initialised
// from it.
struct Page {
  std::shared_ptr<ScriptRecorder> recorder = std::make_shared<ScriptRecorder>();
  Webview webview{"main", "main", recorder, AppHandle(nullptr, nullptr)};
};

// A webview registered with an application that manages the channel data queue.
struct AppPage {
  std::shared_ptr<AppManager> manager = std::make_shared<AppManager>(Context{
      Config{}, nullptr, std::nullopt, std::nullopt, PackageInfo{}, Pattern{}, RuntimeAuthority({}, {}), std::nullopt});
  std::shared_ptr<ScriptRecorder> recorder = std::make_shared<ScriptRecorder>();
  Webview webview{"main", "main", recorder, AppHandle(nullptr, manager)};

  AppPage() {
    manager->state().set(ChannelDataIpcQueue{});
    manager->webviews().insert(webview);
  }
  // Removes by label, so a webview that a test has put in place of the original goes too.
  ~AppPage() { manager->webviews().remove("main"); }
  std::shared_ptr<ChannelDataIpcQueue> queue() const { return manager->state().get<ChannelDataIpcQueue>(); }
};

// value is pasted as script text, so a string has to bring its own quotes.
std::string run_callback(uint32_t id, const std::string& value) {
  return "window.__CORVEL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}

// 20008 bytes of JSON, long enough to be parsed from a string or queued instead of inlined.
std::string large_object() { return R"({"k":")" + std::string(20000, 'a') + R"("})"; }

// Id 1 is the success callback and 2 the error callback. The same three bytes become a Uint8Array
// buffer normally and a plain array when blocked. A large answer to the fetch command has to carry
// its data inline, since queuing it would call for yet another fetch.
TEST(MessagePathResponder, AnswersBecomeCallbackScripts) {
  struct Case {
    const char* what;
    std::string cmd;
    bool blocked;
    InvokeResponse response;
    std::string script;
  };
  std::vector<Case> cases;
  cases.push_back({"error value", "plugin:a|b", false, InvokeError::from_text("Command x not found"),
                   run_callback(2, R"("Command x not found")")});
  cases.push_back({"null", "plugin:a|b", false, InvokeResponseBody::json_text("null"), run_callback(1, "null")});
  cases.push_back({"small object through a callback channel", "plugin:a|b", false,
                   InvokeResponseBody::json_text(R"({"a":1})"), run_callback(1, R"({"a":1})")});
  cases.push_back({"small bytes through a callback channel", "plugin:a|b", false,
                   InvokeResponseBody::raw_bytes({1, 2, 255}), run_callback(1, "new Uint8Array([1,2,255]).buffer")});
  cases.push_back({"bytes when blocked", "plugin:a|b", true, InvokeResponseBody::raw_bytes({1, 2, 255}),
                   run_callback(1, "[1,2,255]")});
  cases.push_back({"large object when blocked", "plugin:a|b", true, InvokeResponseBody::json_text(large_object()),
                   run_callback(1, "JSON.parse('" + large_object() + "')")});
  cases.push_back({"large object answering the fetch", "plugin:__CORVEL_CHANNEL__|fetch", false,
                   InvokeResponseBody::json_text(large_object()),
                   run_callback(1, "JSON.parse('" + large_object() + "')")});
  cases.push_back({"string that looks like an array", "plugin:a|b", false, InvokeResponseBody::json_text(R"("[")"),
                   run_callback(1, R"("[")")});
  for (auto& c : cases) {
    Page page;
    message_path_responder(c.blocked)(page.webview, c.cmd, std::move(c.response), 1, 2);
    ASSERT_EQ(page.recorder->scripts.size(), 1u) << c.what;
    EXPECT_EQ(page.recorder->scripts[0], c.script) << c.what;
  }
}

// The lone brace is broken JSON, which shows up only while the answer is turned into a script. The
// success it was sent as then becomes an error on callback 2, and callback 1 is not called.
TEST(MessagePathResponder, UnformattableAnswerGoesToTheErrorCallback) {
  Page page;
  message_path_responder(true)(page.webview, "plugin:a|b", InvokeResponseBody::json_text("{"), 1, 2);
  ASSERT_EQ(page.recorder->scripts.size(), 1u);
  const std::string prefix = "window.__CORVEL_INTERNALS__.runCallback(2, \"JSON error: [json.exception.parse_error";
  EXPECT_EQ(page.recorder->scripts[0].rfind(prefix, 0), 0u) << page.recorder->scripts[0];
}

// Copies share the answered state: the null from the first resolve goes to callback 1, and neither
// the copy's reject nor a second resolve adds a script.
TEST(InvokeResolver, OnlyTheFirstAnswerIsDelivered) {
  Page page;
  const InvokeResolver resolver(page.webview, "plugin:a|b", 1, 2, message_path_responder(false));
  const InvokeResolver copy = resolver;
  resolver.resolve(nullptr);
  copy.reject("late");
  resolver.resolve(1);
  ASSERT_EQ(page.recorder->scripts.size(), 1u);
  EXPECT_EQ(page.recorder->scripts[0], run_callback(1, "null"));
}

// Two copies leave the scope but one end script is recorded. Its index is the number of messages
// sent, here 0.
TEST(ScriptChannel, SignalsItsEndWhenTheLastCopyIsDropped) {
  Page page;
  {
    const Channel channel = JavaScriptChannelId::parse("__CHANNEL__:9")->channel_on(page.webview);
    const Channel copy = channel;
    EXPECT_EQ(copy.id(), 9u);
  }
  ASSERT_EQ(page.recorder->scripts.size(), 1u);
  EXPECT_EQ(page.recorder->scripts[0], run_callback(9, "{ end: true, index: 0 }"));
}

// Values go to the callback bare, without the message and index wrapper of a script channel, and
// closing the scope adds no third script.
TEST(CallbackChannel, SmallMessagesAreInlinedWithoutIndexOrEnd) {
  Page page;
  {
    const Channel channel = Channel::from_callback_fn(page.webview, 4);
    channel.send_json({{"n", 1}});
    channel.send(InvokeResponseBody::raw_bytes(std::vector<uint8_t>(3, 7)));
  }
  EXPECT_EQ(page.recorder->scripts,
            (std::vector<std::string>{run_callback(4, R"({"n":1})"), run_callback(4, "new Uint8Array([7,7,7]).buffer")}));
}

// data_id names the queued body and travels in the header; callback is the one that receives
// value, an expression over response.
std::string fetch_script(uint32_t data_id, uint32_t callback, const std::string& value) {
  return "window.__CORVEL_INTERNALS__.invoke('plugin:__CORVEL_CHANNEL__|fetch', null, { headers: { "
         "'Corvel-Channel-Id': '" +
         std::to_string(data_id) + "' } }).then((response) => window.__CORVEL_INTERNALS__.runCallback(" +
         std::to_string(callback) + ", " + value + ")).catch(console.error)";
}

// Three messages take indices 0 to 2, so the end carries 3. The large one is left in the queue as
// data id 0 and the page gets a fetch for it, yet index 2 keeps its place in the order.
TEST(ScriptChannel, MessagesCarryIndicesAndTheEndCountsThem) {
  AppPage page;
  const std::string big = large_object();
  {
    const Channel channel = JavaScriptChannelId::parse("__CHANNEL__:5")->channel_on(page.webview);
    channel.send_json("hi");
    channel.send(InvokeResponseBody::raw_bytes({1, 2}));
    channel.send(InvokeResponseBody::json_text(big));
  }
  EXPECT_EQ(page.recorder->scripts, (std::vector<std::string>{
                                        run_callback(5, R"({ message: "hi", index: 0 })"),
                                        run_callback(5, "{ message: new Uint8Array([1,2]).buffer, index: 1 }"),
                                        fetch_script(0, 5, "{ message: response, index: 2 }"),
                                        run_callback(5, "{ end: true, index: 3 }"),
                                    }));
  auto queued = page.queue()->take("main", 0);
  ASSERT_TRUE(queued);
  EXPECT_EQ(queued->json(), big);
}

// Returning true swallows a message. The one with index 0 is swallowed but still counts: the next
// goes out as index 1 and the end says 2. The end itself does not pass the interceptor, as seen
// holds just two entries.
TEST(ScriptChannel, InterceptedMessagesAreNotDelivered) {
  AppPage page;
  std::vector<uint32_t> seen;
  page.manager->webviews().channel_interceptor = [&seen](const Webview&, CallbackFn, uint32_t index,
                                                         const InvokeResponseBody&) {
    seen.push_back(index);
    return index == 0;
  };
  {
    const Channel channel = JavaScriptChannelId::parse("__CHANNEL__:5")->channel_on(page.webview);
    channel.send_json(1);
    channel.send_json(2);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(page.recorder->scripts, (std::vector<std::string>{run_callback(5, "{ message: 2, index: 1 }"),
                                                              run_callback(5, "{ end: true, index: 2 }")}));
}

TEST(CallbackChannel, LargeMessagesAreQueuedForTheWebviewStillRegistered) {
  AppPage page;
  const Channel channel = Channel::from_callback_fn(page.webview, 4);
  // 1024 bytes are already too many to inline, unlike the three bytes of the small-message test.
  channel.send(InvokeResponseBody::raw_bytes(std::vector<uint8_t>(1024, 1)));
  channel.send(InvokeResponseBody::json_text(large_object()));
  EXPECT_EQ(page.recorder->scripts,
            (std::vector<std::string>{fetch_script(0, 4, "response"), fetch_script(1, 4, "response")}));
  EXPECT_EQ(page.queue()->take("main", 0)->raw().size(), 1024u);

  // A different webview under the same label: the message is dropped silently.
  const Webview replacement("main", "main", page.recorder, AppHandle(nullptr, page.manager));
  page.manager->webviews().remove("main");
  page.manager->webviews().insert(replacement);
  // The channel still refers to the first webview, not the replacement. Both share one recorder,
  // so a script sent to either would show as a third; id 2 would be the next in the queue, and it
  // is absent.
  channel.send(InvokeResponseBody::json_text(large_object()));
  EXPECT_EQ(page.recorder->scripts.size(), 2u);
  EXPECT_FALSE(page.queue()->take("main", 2));
}

}  // namespace
}  // namespace corvel
