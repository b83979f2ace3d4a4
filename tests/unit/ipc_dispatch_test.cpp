// The dispatcher of invokes: invoke key, access list, plugin and application commands, and the
// channel fetch command that bypasses the access list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// An application and a webview "main" wired together. Calls go straight into the webview's
// on_message, and a recording responder collects the answers. With the default empty tables no
// command is on the access list.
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

  // Sends one invoke and returns the answers that arrived before on_message returned; one
  // delivered later would not be in the copy. The ids 11 and 22 differ so that a swap of the
  // success and error callbacks shows.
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
      // Errors are dumped to JSON text, so an error string keeps its quotes. Raw bodies are
      // replaced by a marker, and JSON bodies are taken as they are, so key order and spacing
      // matter in the expected strings.
      std::string text = !response.is_ok()          ? response.error().value.dump()
                         : response.body().is_raw() ? "<raw>"
                                                    : response.body().json();
      answers->push_back({cmd, response.is_ok(), std::move(text), callback, error});
    });
    return *answers;
  }

  // The text of the one answer a call got.
  std::string answer_of(std::string cmd, std::string url = kLocal, Headers headers = Headers()) {
    // Zero or several answers become a marker text with the count, which makes a comparison fail
    // instead of reading a missing element.
    const auto answers = call(std::move(cmd), std::move(url), kKey, std::move(headers));
    if (answers.size() != 1) return "<" + std::to_string(answers.size()) + " answers>";
    return answers[0].text;
  }

 private:
  // Declared before webview_ because members are initialised in this order and the webview's
  // handle is made from this pointer.
  std::shared_ptr<AppManager> manager_;
  Webview webview_;
};

// A plugin that answers with its command name and whether access entries came along.
std::unique_ptr<Plugin> echo_plugin(const std::string& name) {
  return PluginBuilder(name)
      .invoke_handler([](Invoke invoke) {
        // Returning false means the plugin does not know the command, which the dispatcher turns
        // into a "not found" error. The missing command part of "plugin:test" arrives here as an
        // empty string.
        if (invoke.message.command == "") return false;
        // The JSON object sorts its keys, so "acl" comes first in the answer although it is
        // written second.
        invoke.resolver.resolve({{"command", invoke.message.command}, {"acl", invoke.acl != nullptr}});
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

// The plugin is registered, so a refusal here comes from the access list and not from a missing
// plugin.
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
    invoke.resolver.resolve({{"acl", invoke.acl != nullptr}});
    return true;
  };
  EXPECT_EQ(dispatch.answer_of("greet"), R"({"acl":false})");
  EXPECT_EQ(dispatch.answer_of("other"), R"("Command other not found")");
  EXPECT_EQ(dispatch.answer_of("greet", kRemote), R"("Command greet not allowed by ACL")");
}

TEST(IpcDispatch, AdmittedPluginCallsRunWithTheShortCommandName) {
  ResolvedTables tables;
  // Each of the four strings needs an entry of its own, since the list is looked up by the whole
  // command text. Without one, "plugin:nope|x" would be refused before the missing plugin could be
  // noticed.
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
  // "plugin:test|echo|extra" passes the list under its full name, and then the plugin sees just
  // "echo". "plugin:test" passes too, but its command is empty, which leaves two spaces in
  // "Command  not found".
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

// The remote page gets past an empty access list: the first failure is about missing state, not
// about access. After that the queue hands out the body for id 0 once, and a second fetch of the
// same id finds nothing.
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

TEST(IpcDispatch, ASchemeRegisteredAfterACallMakesItsPagesLocal) {
  Dispatch dispatch;
  dispatch.manager().webviews().invoke_handler = [](Invoke invoke) { return false; };
  // Classified (and remembered) as remote while no scheme "myapp" exists.
  EXPECT_EQ(dispatch.answer_of("greet", "myapp://page"), R"("Command greet not allowed by ACL")");
  // Registration has to outdate the remembered origin; a stale one would refuse the second call as
  // well.
  dispatch.manager().webviews().register_uri_scheme_protocol("myapp", [](auto&&...) {});
  EXPECT_EQ(dispatch.answer_of("greet", "myapp://page"), R"("Command greet not found")");
}

// One application admits the command and the other does not, and both are alive within a round and
// gone before the next. A decision kept by address or by command name alone would carry over and
// give one of them the other's answer.
TEST(IpcDispatch, RememberedDecisionsBelongToTheirApplication) {
  ResolvedTables admitting;
  admitting.allowed_commands["plugin:test|echo"] = {local_entry_for_window("main")};
  for (int round = 0; round < 3; ++round) {
    // Applications made and dropped in turn may reuse one address; each decides for itself.
    Dispatch open(admitting);
    open.manager().plugins().register_plugin(echo_plugin("test"));
    EXPECT_EQ(open.answer_of("plugin:test|echo"), R"({"acl":true,"command":"echo"})");
    Dispatch closed;
    closed.manager().plugins().register_plugin(echo_plugin("test"));
    EXPECT_EQ(closed.answer_of("plugin:test|echo"), R"("Command plugin:test|echo not allowed by ACL")");
  }
}

// One-shot signal between the test's threads.
class Signal {
 public:
  // The flag stays raised, so a wait that starts after raise() returns at once. Setting it under
  // the mutex keeps a waiter from missing the wake-up between its check and its sleep.
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return raised_; });
  }
  // Only a deadlock keeps this from returning true at once.
  bool wait_unless_deadlocked() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool raised_ = false;
};

// A scheme handler that, once armed, blocks in its destructor: replacing it holds the scheme
// table's lock until the test lets go.
struct BlockingHandler {
  struct Gate {
    std::atomic<bool> armed{false};
    Signal holding;
    Signal release;
  };
  std::shared_ptr<Gate> gate;
  BlockingHandler(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
  BlockingHandler(const BlockingHandler&) = default;
  ~BlockingHandler() {
    // Copies destroyed during the first registration pass through, as the gate is not armed yet.
    // exchange clears the flag, so one destructor blocks per arming and later ones do not wait for
    // the test.
    if (!gate || !gate->armed.exchange(false)) return;
    gate->holding.raise();
    gate->release.wait();
  }
  void operator()(const std::string&, HttpRequest, Responder) const {}
};

bool thread_sleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The thread name sits in parentheses and may contain spaces or parentheses itself, so the
  // search goes from the end. In "42 (a b) S 1" the closing one is at index 7 and the state letter
  // two further, at 9; S is interruptible sleep.
  const size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S';
}

// Three threads test this: the registrar holds the scheme table, the caller waits for it, and a
// third takes the authority. Were the caller to hold the authority while waiting, the third would
// be stuck too.
TEST(IpcDispatch, DecidingAccessHoldsNoLockWhileWaitingForTheSchemeTable) {
  ResolvedTables tables;
  ResolvedCommand remote;
  remote.context = ExecutionContext::remote(*RemoteUrlPattern::parse("https://auth.example.com/*"));
  remote.windows = {"main"};
  tables.allowed_commands["plugin:test|echo"] = {remote};
  Dispatch dispatch(std::move(tables));
  dispatch.manager().plugins().register_plugin(echo_plugin("test"));
  auto gate = std::make_shared<BlockingHandler::Gate>();
  dispatch.manager().webviews().register_uri_scheme_protocol("blocker", BlockingHandler(gate));

  // The table's lock is held by a registration that replaces the blocking handler.
  gate->armed = true;
  // Replacing the entry destroys the armed handler, whose destructor parks this thread inside the
  // registration.
  std::thread registrar([&] { dispatch.manager().webviews().register_uri_scheme_protocol("blocker", {}); });
  gate->holding.wait();

  // A call from a remote page has to read the scheme table to classify its origin; it waits.
  std::atomic<pid_t> caller_tid{0};
  std::vector<Answer> answers;
  std::thread caller([&] {
    caller_tid = gettid();
    answers = dispatch.call("plugin:test|echo", kRemote);
  });
  while (caller_tid == 0 || !thread_sleeps(caller_tid)) std::this_thread::yield();

  // Meanwhile the authority must be free for anyone else.
  Signal authority_taken;
  std::thread other([&] {
    dispatch.manager().with_authority([](const RuntimeAuthority&) {});
    authority_taken.raise();
  });
  // An EXPECT, not an ASSERT: leaving here with threads still joinable would terminate the
  // process, so the gate must be opened and the joins must run on failure too.
  EXPECT_TRUE(authority_taken.wait_unless_deadlocked())
      << "the call held the authority's lock while it waited for the scheme table";
  gate->release.raise();
  registrar.join();
  caller.join();
  other.join();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, R"({"acl":true,"command":"echo"})");
}

}  // namespace
}  // namespace corvel
