// The dispatcher of invokes: invoke key, access list, plugin and application commands, and the
// channel fetch command that bypasses the access list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/app_manager.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/invoke.h"
#include "engine/plugin.h"
#include "engine/webview/webview.h"

namespace corvel {
namespace {

constexpr const char* kKey = "Zf0a!r5*ZtQ.Jh3w}R1x";
constexpr const char* kRemote = "https://auth.example.com";
constexpr const char* kLocal = "corvel://localhost";

struct Answer {
  std::string cmd;
  bool ok = false;
  std::string text;  // JSON text of the body or error value
  uint32_t callback = 0;
  uint32_t error = 0;
};

class Dispatch {
 public:
  explicit Dispatch(ResolvedTables tables = {})
      : manager_(std::make_shared<AppManager>(Context{Config{}, nullptr, std::nullopt, std::nullopt, PackageInfo{},
                                                      Pattern{}, RuntimeAuthority({}, std::move(tables)),
                                                      std::nullopt})),
        webview_("main", "main", nullptr, AppHandle(nullptr, manager_)) {
    manager_->webviews().invoke_key = kKey;
  }

  AppManager& manager() { return *manager_; }

  std::vector<Answer> call(std::string cmd, std::string url = kLocal, std::string key = kKey, Headers headers = Headers()) {
    InvokeRequest request;
    request.cmd = std::move(cmd);
    request.callback = 11;
    request.error = 22;
    request.url = std::move(url);
    request.invoke_key = std::move(key);
    request.headers = std::move(headers);
    auto answers = std::make_shared<std::vector<Answer>>();
    webview_.on_message(std::move(request), [answers](const Webview&, const std::string& cmd, InvokeResponse response,
                                                      uint32_t callback, uint32_t error) {
      std::string text = !response.is_ok()          ? response.error().value.dump()
                         : response.body().is_raw() ? "<raw>"
                                                    : response.body().json();
      answers->push_back({cmd, response.is_ok(), std::move(text), callback, error});
    });
    return *answers;
  }

  // The text of the one answer a call got.
  std::string answer_of(std::string cmd, std::string url = kLocal, Headers headers = Headers()) {
    const auto answers = call(std::move(cmd), std::move(url), kKey, std::move(headers));
    if (answers.size() != 1) return "<" + std::to_string(answers.size()) + " answers>";
    return answers[0].text;
  }

 private:
  std::shared_ptr<AppManager> manager_;
  Webview webview_;
};

// A plugin that answers with its command name and whether access entries came along.
std::unique_ptr<Plugin> echo_plugin(const std::string& name) {
  return PluginBuilder(name)
      .invoke_handler([](Invoke invoke) {
        if (invoke.message.command == "") return false;
        invoke.resolver.resolve({{"command", invoke.message.command}, {"acl", invoke.acl.has_value()}});
        return true;
      })
      .build();
}

ResolvedCommand local_entry_for_window(std::string window) {
  ResolvedCommand entry;
  entry.context = ExecutionContext::local();
  entry.windows = {std::move(window)};
  return entry;
}

TEST(IpcDispatch, WrongInvokeKeyIsDroppedWithOneLineNamingNeitherKey) {
  Dispatch dispatch;
  testing::internal::CaptureStderr();
  const auto answers = dispatch.call("plugin:window|title", kLocal, "not-the-key-123");
  const std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(std::count(diagnostic.begin(), diagnostic.end(), '\n'), 1) << diagnostic;
  EXPECT_NE(diagnostic.find("invoke key"), std::string::npos);
  EXPECT_EQ(diagnostic.find(kKey), std::string::npos);
  EXPECT_EQ(diagnostic.find("not-the-key-123"), std::string::npos);
}

TEST(IpcDispatch, EmptyAccessListRefusesPluginCallsAndRemoteAppCalls) {
  Dispatch dispatch;
  dispatch.manager().plugins().register_plugin(echo_plugin("window"));
  struct Case {
    std::string cmd;
    std::string url;
  };
  for (const auto& c : std::vector<Case>{{"plugin:window|start_dragging", kLocal},
                                         {"plugin:window|start_dragging", kRemote},
                                         {"plugin:window", kLocal},
                                         {"greet", kRemote}}) {
    const auto answers = dispatch.call(c.cmd, c.url);
    ASSERT_EQ(answers.size(), 1u) << c.cmd;
    EXPECT_FALSE(answers[0].ok);
    EXPECT_EQ(answers[0].text, "\"Command " + c.cmd + " not allowed by ACL\"") << c.url;
    EXPECT_EQ(answers[0].cmd, c.cmd);
    EXPECT_EQ(answers[0].callback, 11u);
    EXPECT_EQ(answers[0].error, 22u);
  }
}

TEST(IpcDispatch, LocalAppCallsBypassTheAccessList) {
  Dispatch dispatch;
  EXPECT_EQ(dispatch.answer_of("greet"), R"("Command greet not found")");
  dispatch.manager().webviews().invoke_handler = [](Invoke invoke) {
    if (invoke.message.command != "greet") return false;
    invoke.resolver.resolve({{"acl", invoke.acl.has_value()}});
    return true;
  };
  EXPECT_EQ(dispatch.answer_of("greet"), R"({"acl":false})");
  EXPECT_EQ(dispatch.answer_of("other"), R"("Command other not found")");
  EXPECT_EQ(dispatch.answer_of("greet", kRemote), R"("Command greet not allowed by ACL")");
}

TEST(IpcDispatch, AdmittedPluginCallsRunWithTheShortCommandName) {
  ResolvedTables tables;
  for (const char* cmd : {"plugin:test|echo", "plugin:test", "plugin:test|echo|extra", "plugin:nope|x"}) {
    tables.allowed_commands[cmd] = {local_entry_for_window("main")};
  }
  Dispatch dispatch(std::move(tables));
  dispatch.manager().plugins().register_plugin(echo_plugin("test"));
  struct Case {
    std::string cmd;
    std::string url;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"plugin:test|echo", kLocal, R"({"acl":true,"command":"echo"})"},
      {"plugin:test|echo|extra", kLocal, R"({"acl":true,"command":"echo"})"},
      {"plugin:test", kLocal, R"("Command  not found")"},
      {"plugin:nope|x", kLocal, R"("plugin nope not found")"},
      {"plugin:test|echo", kRemote, R"("Command plugin:test|echo not allowed by ACL")"},
      {"plugin:test|other", kLocal, R"("Command plugin:test|other not allowed by ACL")"},
  };
  for (const auto& c : cases) EXPECT_EQ(dispatch.answer_of(c.cmd, c.url), c.answer) << c.cmd << " " << c.url;
}

TEST(IpcDispatch, ChannelFetchBypassesTheAccessListAndAnswersEachBodyOnce) {
  Dispatch dispatch;
  dispatch.manager().plugins().register_plugin(channel_plugin());
  const std::string fetch = "plugin:__CORVEL_CHANNEL__|fetch";
  const auto with_id = [](const std::string& id) {
    Headers headers;
    headers.append("Corvel-Channel-Id", id);
    return headers;
  };
  EXPECT_EQ(dispatch.answer_of(fetch, kRemote),
            "\"state not managed for field `cache` on command `fetch`. You must call `.manage()` before using this "
            "command\"");

  dispatch.manager().state().set(ChannelDataIpcQueue{});
  auto queue = dispatch.manager().state().get<ChannelDataIpcQueue>();
  ASSERT_EQ(queue->push("main", InvokeResponseBody::json_text(R"({"big":true})"), [] { return true; }), 0u);
  EXPECT_EQ(dispatch.answer_of(fetch, kRemote), R"("missing channel id header")");
  EXPECT_EQ(dispatch.answer_of(fetch, kRemote, with_id("zero")), R"("missing channel id header")");
  EXPECT_EQ(dispatch.answer_of(fetch, kRemote, with_id("0")), R"({"big":true})");
  EXPECT_EQ(dispatch.answer_of(fetch, kRemote, with_id("0")), R"("data not found")");
  // Other commands of the channel plugin are not exempt.
  EXPECT_EQ(dispatch.answer_of("plugin:__CORVEL_CHANNEL__|other", kLocal),
            R"("Command plugin:__CORVEL_CHANNEL__|other not allowed by ACL")");
}

}  // namespace
}  // namespace corvel
