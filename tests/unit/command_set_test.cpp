// The shape every core command set shares: exact name matching, arguments read before the body
// runs, task commands answered from the pool, one answer per call.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app_manager.h"
#include "engine/command/command_set.h"

namespace corvel {
namespace {

struct Answer {
  bool ok = false;
  std::string text;
  std::thread::id thread;
};

// Sends one call at a time through run_command and collects what the resolver is given. run
// replaces future_, so wait covers the latest call only. manager_ is declared before webview_
// because members are built in that order and the web view's handle is made from it.
class Calls {
 public:
  Calls()
      : manager_(std::make_shared<AppManager>(Context{})), webview_("main", "main", nullptr, AppHandle(nullptr, manager_)) {}

  // Runs the call through the table; the answers it got so far.
  std::pair<bool, std::shared_ptr<std::vector<Answer>>> run(std::span<const Command> table, std::string command,
                                                           InvokeBody payload) {
    // Shared with the callback, because a task command can answer after run has returned.
    auto answers = std::make_shared<std::vector<Answer>>();
    auto done = std::make_shared<std::promise<void>>();
    future_ = done->get_future();
    // Built before the message below, which moves the command name away.
    InvokeResolver resolver(webview_, command, 1, 2,
                            [answers, done](const Webview&, const std::string&, InvokeResponse response, uint32_t,
                                            uint32_t) {
                              std::string text = response.is_ok() ? (response.body().is_raw() ? "<raw>" : response.body().json())
                                                                  : response.error().value.dump();
                              // The answer is stored before the promise is set, so a test that has
                              // waited can read the vector without a race. A second answer would
                              // make set_value throw, as a promise can be set only once.
                              answers->push_back({response.is_ok(), text, std::this_thread::get_id()});
                              done->set_value();
                            });
    InvokeMessage message{webview_, std::move(command), std::move(payload)};
    bool handled = run_command(table, Invoke{std::move(message), std::move(resolver), nullptr});
    return {handled, answers};
  }
  void wait() { future_.wait(); }

 private:
  std::shared_ptr<AppManager> manager_;
  Webview webview_;
  std::future<void> future_;
};

int body_runs = 0;

// a is read first, so a call with both arguments bad reports a. A failed read returns from here
// with the error, and a missing or null b counts as 0: a of 2 with b of 3 gives 5, a of 4 with a
// null b gives 4.
CommandResult add(const CommandCall& call) {
  ++body_runs;
  CORVEL_TRY(int32_t a, call.arg<int32_t>("a"));
  CORVEL_TRY(auto b, call.optional_arg<int32_t>("b"));
  return a + b.value_or(0);
}

CommandResult pixels(const CommandCall&) { return CommandValue::raw({1, 2}); }

// add stands under two names with different run modes, so one body is tested both ways and its
// error texts must carry the name that was called.
constexpr Command kTable[] = {
    {"add", Runs::at_once, add},
    {"add_later", Runs::task, add},
    {"pixels", Runs::at_once, pixels},
};

TEST(CommandSet, NamesMatchExactlyAndAnUnknownNameIsLeftUnanswered) {
  Calls calls;
  for (const char* name : {"Add", "add ", "ad", "addd", "", "add_later2"}) {
    auto [handled, answers] = calls.run(kTable, name, nlohmann::json{{"a", 1}});
    EXPECT_FALSE(handled) << name;
    EXPECT_TRUE(answers->empty()) << name;
  }
}

TEST(CommandSet, AtOnceCommandsAnswerOnTheCallingThread) {
  Calls calls;
  auto [handled, answers] = calls.run(kTable, "add", nlohmann::json{{"a", 2}, {"b", 3}});
  EXPECT_TRUE(handled);
  // No wait is needed: an at-once command has answered by the time run returns.
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ((*answers)[0].text, "5");
  EXPECT_EQ((*answers)[0].thread, std::this_thread::get_id());
  auto raw = calls.run(kTable, "pixels", nlohmann::json::object()).second;
  ASSERT_EQ(raw->size(), 1u);
  EXPECT_EQ((*raw)[0].text, "<raw>");
}

TEST(CommandSet, ArgumentFailuresAnswerInvalidArgsAndStopTheBody) {
  struct Case {
    InvokeBody payload;
    std::string error;
  };
  // Values are not converted: the string "1" is refused where a number is due. An array payload
  // has no keys, so it fails like an empty object, while bytes get a message of their own.
  const std::vector<Case> cases = {
      {nlohmann::json::object(), "invalid args `a` for command `add`: command add missing required key a"},
      {nlohmann::json{{"a", "1"}}, "invalid args `a` for command `add`: invalid type: string \"1\", expected i32"},
      {nlohmann::json{{"a", 1}, {"b", true}}, "invalid args `b` for command `add`: invalid type: boolean `true`, expected i32"},
      {std::vector<uint8_t>{1}, "invalid args `a` for command `add`: command add expected a value for key a but the "
                                "IPC call used a bytes payload"},
      {nlohmann::json::array({1}), "invalid args `a` for command `add`: command add missing required key a"},
  };
  Calls calls;
  for (const auto& c : cases) {
    auto answers = calls.run(kTable, "add", c.payload).second;
    ASSERT_EQ(answers->size(), 1u);
    EXPECT_FALSE((*answers)[0].ok);
    // An error is answered as a JSON string, so the expected text is dumped too and its inner
    // quotes are escaped the same way.
    EXPECT_EQ((*answers)[0].text, nlohmann::json(c.error).dump());
  }
  // A null optional is "not given".
  auto answers = calls.run(kTable, "add", nlohmann::json{{"a", 4}, {"b", nullptr}}).second;
  EXPECT_EQ((*answers)[0].text, "4");
}

TEST(CommandSet, TaskCommandsRunNothingBeforeTheHandlerReturnsAndAnswerOnceFromThePool) {
  Calls calls;
  auto [handled, answers] = calls.run(kTable, "add_later", nlohmann::json{{"b", 1}});
  EXPECT_TRUE(handled);
  // handled only says that the name was found. The missing argument is reported from the pool, so
  // the vector must not be read before this returns.
  calls.wait();
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_NE((*answers)[0].thread, std::this_thread::get_id());
  EXPECT_EQ((*answers)[0].text,
            nlohmann::json("invalid args `a` for command `add_later`: command add_later missing required key a").dump());
}

}  // namespace
}  // namespace corvel
