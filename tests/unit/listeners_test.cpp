/*
 * Exercises the table of event subscriptions through its two ways of delivery: emit_native calls
 * C++ handlers, and emit_js gathers the matching script subscriptions of each webview and passes
 * one script per webview to an evaluator given by the caller. One table of targets, filter_cases,
 * is run through both, so they must agree on who is reached. The rest covers ids, changes and
 * emissions made from inside a delivery, removal and failures. Webviews are only labels here, and
 * the evaluators are lambdas that succeed or fail as the test needs.
 */
#include "engine/event/listeners.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/scripts/scripts.h"

namespace corvel {
namespace {

// Takes the value without looking at the result, so it is only for legal names and payloads that
// can be written as JSON. Tests of a refusal call EmitArgs::make or listen_js themselves. Without
// a payload the text is "null".
EmitArgs args(std::string event, const nlohmann::json& payload = nullptr) {
  return EmitArgs::make(std::move(event), payload).value();
}

// ---- Target filtering ----------------------------------------------------------------------

struct Subscription {
  // The tables below name subscriptions by this string, so it has to match their entries exactly.
  std::string name;
  EventTarget target;
};

const std::vector<Subscription>& subscriptions() {
  // The order counts: the script test registers these in turn and expects the ids in that same
  // order.
  static const std::vector<Subscription> all = {
      {"Any", EventTarget::any()},
      {"AnyLabel main", EventTarget::any_label("main")},
      {"App", EventTarget::app()},
      {"Window main", EventTarget::window("main")},
      {"Webview main", EventTarget::webview("main")},
      {"WebviewWindow main", EventTarget::webview_window("main")},
      {"Window other", EventTarget::window("other")},
      {"AnyLabel other", EventTarget::any_label("other")},
  };
  return all;
}

struct FilterCase {
  std::string emission;
  EmitFilter filter;
  std::set<std::string> reached;
};

// A subscription to Any is reached by every emission here. One to AnyLabel is reached by a target
// with its label, whatever the kind, but not by the scoped filters. A scoped filter spans two
// kinds instead: window-scoped "main" reaches Window and WebviewWindow, while the plain target
// Window "main" leaves WebviewWindow out.
std::vector<FilterCase> filter_cases() {
  const std::set<std::string> everyone = {"Any",          "AnyLabel main",      "App",          "Window main",
                                          "Webview main", "WebviewWindow main", "Window other", "AnyLabel other"};
  return {
      {"emit", EmitFilter::all(), everyone},
      {"to Any", EventTarget::any(), everyone},
      {"to AnyLabel main",
       EventTarget::any_label("main"),
       {"Any", "AnyLabel main", "Window main", "Webview main", "WebviewWindow main"}},
      {"to App", EventTarget::app(), {"Any", "App"}},
      {"to Window main", EventTarget::window("main"), {"Any", "AnyLabel main", "Window main"}},
      {"to Webview main", EventTarget::webview("main"), {"Any", "AnyLabel main", "Webview main"}},
      {"to WebviewWindow main", EventTarget::webview_window("main"), {"Any", "AnyLabel main", "WebviewWindow main"}},
      {"to Window other", EventTarget::window("other"), {"Any", "AnyLabel other", "Window other"}},
      {"window-scoped main", EmitFilter::window_scoped("main"), {"Any", "Window main", "WebviewWindow main"}},
      {"webview-scoped main", EmitFilter::webview_scoped("main"), {"Any", "Webview main", "WebviewWindow main"}},
  };
}

TEST(ListenersTest, NativeDeliveryFollowsTheTargetTable) {
  for (const auto& c : filter_cases()) {
    Listeners listeners;
    std::set<std::string> reached;
    for (const auto& s : subscriptions()) {
      listeners.listen("e", s.target, [&reached, name = s.name](const Event&) { reached.insert(name); });
    }
    // Handlers run before this returns when no other delivery is under way, so the set is complete
    // on the next line.
    listeners.emit_native(args("e"), c.filter);
    EXPECT_EQ(reached, c.reached) << c.emission;
  }
}

TEST(ListenersTest, ScriptDeliveryFollowsTheTargetTable) {
  for (const auto& c : filter_cases()) {
    Listeners listeners;
    std::vector<uint32_t> expected_ids;
    for (const auto& s : subscriptions()) {
      // All eight are held by webview "main", whatever their targets say. The holder decides which
      // page gets the script, and the target decides whether the id is in it.
      auto id = listeners.listen_js("main", "e", s.target, 7, [](std::string) { return EngineResult<void>(); });
      ASSERT_TRUE(id);
      if (c.reached.count(s.name)) expected_ids.push_back(*id);
    }
    std::vector<std::string> scripts;
    auto emitted = listeners.emit_js(args("e"), c.filter, [&](const std::string&, std::string script) {
      scripts.push_back(std::move(script));
      return EngineResult<void>();
    });
    ASSERT_TRUE(emitted);
    // Each row reaches at least one subscription and there is a single holder, so there is always
    // exactly one script.
    ASSERT_EQ(scripts.size(), 1u) << c.emission;
    EXPECT_EQ(scripts[0], scripts::emit_script("e", "null", expected_ids)) << c.emission;
  }
}

// ---- Native handlers -----------------------------------------------------------------------

TEST(ListenersTest, HandlerGetsItsOwnIdAndThePayloadText) {
  Listeners listeners;
  std::vector<std::pair<uint32_t, std::string>> seen;
  uint32_t first =
      listeners.listen("e", EventTarget::any(), [&](const Event& e) { seen.emplace_back(e.id, e.payload); });
  uint32_t second =
      listeners.listen("e", EventTarget::any(), [&](const Event& e) { seen.emplace_back(e.id, e.payload); });
  // Listens for another event, so its text must not show up in the result.
  listeners.listen("other", EventTarget::any(), [&](const Event& e) { seen.emplace_back(e.id, "wrong event"); });
  listeners.emit_native(args("e", {{"width", 960}}), EmitFilter::all());
  std::vector<std::pair<uint32_t, std::string>> expected = {{first, R"({"width":960})"}, {second, R"({"width":960})"}};
  EXPECT_EQ(seen, expected);
}

// Because the counter is shared, no native subscription can have the same id as a script one. Ids
// start at 0, so 0 is a real id and cannot mean "none".
TEST(ListenersTest, NativeAndScriptSubscriptionsShareOneIdCounter) {
  Listeners listeners;
  uint32_t a = listeners.listen("e", EventTarget::any(), [](const Event&) {});
  auto b = listeners.listen_js("main", "e", EventTarget::any(), 1, [](std::string) { return EngineResult<void>(); });
  uint32_t c = listeners.once("e", EventTarget::any(), [](const Event&) {});
  ASSERT_TRUE(b);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(*b, 1u);
  EXPECT_EQ(c, 2u);
}

TEST(ListenersTest, EmissionFromInsideAHandlerRunsAfterTheOuterDelivery) {
  Listeners listeners;
  std::vector<std::string> order;
  listeners.listen("e", EventTarget::any(), [&](const Event& e) {
    order.push_back("first " + e.payload);
    // The emission made here waits until the current one has reached every handler. Delivered at
    // once, it would give "first 1", "first 2", "second 2", "second 1". The test on the payload
    // keeps the second round from emitting again.
    if (e.payload == "1") listeners.emit_native(args("e", 2), EmitFilter::all());
  });
  listeners.listen("e", EventTarget::any(), [&](const Event& e) { order.push_back("second " + e.payload); });
  listeners.emit_native(args("e", 1), EmitFilter::all());
  std::vector<std::string> expected = {"first 1", "second 1", "first 2", "second 2"};
  EXPECT_EQ(order, expected);
}

TEST(ListenersTest, ListenAndUnlistenFromInsideAHandlerTakeEffectAfterTheDelivery) {
  Listeners listeners;
  std::vector<std::string> order;
  // Captured by reference, because the id is known only after the control handler has been
  // registered.
  uint32_t doomed = 0;
  bool subscribed = false;
  listeners.listen("e", EventTarget::any(), [&](const Event& e) {
    order.push_back("control " + e.payload);
    // Without this the second delivery would add another late handler.
    if (subscribed) return;
    subscribed = true;
    listeners.unlisten(doomed);
    listeners.listen("e", EventTarget::any(), [&](const Event& inner) { order.push_back("late " + inner.payload); });
  });
  doomed = listeners.listen("e", EventTarget::any(), [&](const Event& e) { order.push_back("doomed " + e.payload); });
  listeners.emit_native(args("e", 1), EmitFilter::all());
  listeners.emit_native(args("e", 2), EmitFilter::all());
  // The first delivery still reaches the handler that was just removed and does not reach the one
  // just added. The second delivery sees both changes.
  std::vector<std::string> expected = {"control 1", "doomed 1", "control 2", "late 2"};
  EXPECT_EQ(order, expected);
}

TEST(ListenersTest, OnceRunsForTheFirstDeliveryOnlyEvenWhenTwoAreQueued) {
  Listeners listeners;
  int calls = 0;
  listeners.once("e", EventTarget::any(), [&](const Event&) { ++calls; });
  // Both inner emissions are queued before the once-handler's own removal can run.
  listeners.listen("trigger", EventTarget::any(), [&](const Event&) {
    listeners.emit_native(args("e"), EmitFilter::all());
    listeners.emit_native(args("e"), EmitFilter::all());
  });
  // The trigger handler queues two emissions of "e", and both come up while the once-handler may
  // still be in the table. It has to remember that it ran and ignore the second. By the emission
  // on the next line it is gone.
  listeners.emit_native(args("trigger"), EmitFilter::all());
  listeners.emit_native(args("e"), EmitFilter::all());
  EXPECT_EQ(calls, 1);
}

TEST(ListenersTest, ConcurrentEmissionsAreAllDeliveredOnceEveryThreadIsDone) {
  Listeners listeners;
  // Atomic, because the handler runs on whichever thread is delivering at the time.
  std::atomic<int> delivered{0};
  listeners.listen("e", EventTarget::any(), [&](const Event&) { delivered.fetch_add(1); });
  // Emissions that find another thread delivering are queued, never lost.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) listeners.emit_native(args("e"), EmitFilter::all());
    });
  }
  for (auto& thread : threads) thread.join();
  // 4 threads with 2000 emissions each make 8000. Reading the count right after the joins also
  // shows that no emission is left in the queue once the last thread is done.
  EXPECT_EQ(delivered.load(), 8000);
}

TEST(ListenersTest, RemovingAWindowOrWebviewDropsOnlyHandlersAimedAtIt) {
  struct Case {
    std::string removal;
    std::function<void(Listeners&)> remove;
    std::set<std::string> left;
  };
  // Removing a window drops the Window and WebviewWindow targets with its label, while removing a
  // webview drops only the Webview target and leaves WebviewWindow alone. AnyLabel "main" survives
  // both. remove_by_target takes out just the target it is given.
  const std::vector<Case> cases = {
      {"window main",
       [](Listeners& l) { l.remove_window("main"); },
       {"Any", "AnyLabel main", "App", "Webview main", "Window other", "AnyLabel other"}},
      {"webview main",
       [](Listeners& l) { l.remove_webview("main"); },
       {"Any", "AnyLabel main", "App", "Window main", "WebviewWindow main", "Window other", "AnyLabel other"}},
      {"target Window other",
       [](Listeners& l) { l.remove_by_target(EventTarget::window("other")); },
       {"Any", "AnyLabel main", "App", "Window main", "Webview main", "WebviewWindow main", "AnyLabel other"}},
  };
  for (const auto& c : cases) {
    Listeners listeners;
    std::set<std::string> reached;
    for (const auto& s : subscriptions()) {
      listeners.listen("e", s.target, [&reached, name = s.name](const Event&) { reached.insert(name); });
    }
    c.remove(listeners);
    listeners.emit_native(args("e"), EmitFilter::all());
    EXPECT_EQ(reached, c.left) << c.removal;
  }
}

// ---- Script subscriptions, with webviews faked by label ------------------------------------

struct Evaluated {
  // Pairs of label and script, in the order they were evaluated.
  std::vector<std::pair<std::string, std::string>> scripts;
  WebviewScriptEval eval() {
    // Captures this, so the Evaluated has to stay where it is for as long as the returned function
    // is in use.
    return [this](const std::string& label, std::string script) {
      scripts.emplace_back(label, std::move(script));
      return EngineResult<void>();
    };
  }
};

ScriptEval accept_script() {
  return [](std::string) { return EngineResult<void>(); };
}

// A script subscription whose script the page accepted.
uint32_t subscribe(Listeners& listeners, const std::string& label, const std::string& event, const EventTarget& target,
                   uint32_t handler = 1) {
  auto id = listeners.listen_js(label, event, target, handler, accept_script());
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function has one to give.
  // The 0 returned on failure is also a valid id, so the failed check is the only sign.
  EXPECT_TRUE(id);
  return id ? *id : 0;
}

TEST(ListenersTest, EachWebviewGetsOneScriptWithOnlyItsOwnIds) {
  Listeners listeners;
  uint32_t a1 = subscribe(listeners, "a", "e", EventTarget::any(), 11);
  uint32_t b1 = subscribe(listeners, "b", "e", EventTarget::any(), 21);
  uint32_t a2 = subscribe(listeners, "a", "e", EventTarget::app(), 12);
  subscribe(listeners, "b", "other", EventTarget::any(), 22);

  Evaluated evaluated;
  ASSERT_TRUE(listeners.emit_js(args("e", "hi"), EmitFilter::all(), evaluated.eval()));
  // The ids are handed out across webviews, so "a" holds 0 and 2 and "b" holds 1. The subscription
  // to "other" has an id too, but it must not appear in b's script.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"a", scripts::emit_script("e", R"("hi")", {a1, a2})},
      {"b", scripts::emit_script("e", R"("hi")", {b1})},
  };
  EXPECT_EQ(evaluated.scripts, expected);
}

TEST(ListenersTest, NoMatchingSubscriptionEvaluatesNothing) {
  Listeners listeners;
  subscribe(listeners, "main", "e", EventTarget::any_label("main"), 1);
  Evaluated evaluated;
  ASSERT_TRUE(listeners.emit_js(args("unheard"), EmitFilter::all(), evaluated.eval()));
  // The event name matches this time, but a window-scoped emission does not reach an AnyLabel
  // target. Reaching nobody still counts as success.
  ASSERT_TRUE(listeners.emit_js(args("e"), EmitFilter::window_scoped("main"), evaluated.eval()));
  EXPECT_TRUE(evaluated.scripts.empty());
}

TEST(ListenersTest, SubscriptionScriptIsEvaluatedAndOnlyASuccessIsRecorded) {
  Listeners listeners;
  std::vector<std::string> evaluated;
  auto id = listeners.listen_js("main", "e", EventTarget::window("main"), 42, [&](std::string script) {
    evaluated.push_back(std::move(script));
    return EngineResult<void>();
  });
  ASSERT_TRUE(id);
  ASSERT_EQ(evaluated.size(), 1u);
  // The script contains the new id, so the id is assigned before the page has accepted the script.
  EXPECT_EQ(evaluated[0], scripts::listen_script("e", R"({"kind":"Window","label":"main"})", 42, *id));

  auto refused = listeners.listen_js("main", "x", EventTarget::any(), 43, [](std::string) {
    // The evaluator's error is passed on to the caller, and the emission of "x" below shows that
    // the refused subscription left nothing in the table.
    return EngineResult<void>(fail(Error::runtime(RuntimeError::Kind::FailedToSendMessage)));
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), Error::Kind::Runtime);
  Evaluated emitted;
  ASSERT_TRUE(listeners.emit_js(args("x"), EmitFilter::all(), emitted.eval()));
  EXPECT_TRUE(emitted.scripts.empty());
}

TEST(ListenersTest, IllegalNameIsRefusedBeforeAnyScriptRuns) {
  Listeners listeners;
  bool ran = false;
  // The name is checked by listen_js itself, before the evaluator is called, so a quote mark in a
  // name never gets as far as a script.
  auto id = listeners.listen_js("main", "a'b", EventTarget::any(), 1, [&](std::string) {
    ran = true;
    return EngineResult<void>();
  });
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().to_string(), R"(only alphanumeric, '-', '/', ':', '_' permitted for event names: "a'b")");
  EXPECT_FALSE(ran);
}

TEST(ListenersTest, FailedEvaluationStopsTheEmission) {
  Listeners listeners;
  subscribe(listeners, "a", "e", EventTarget::any(), 1);
  subscribe(listeners, "b", "e", EventTarget::any(), 2);
  std::vector<std::string> labels;
  auto emitted = listeners.emit_js(args("e"), EmitFilter::all(), [&](const std::string& label, std::string) {
    labels.push_back(label);
    return EngineResult<void>(fail(Error::runtime(RuntimeError::Kind::FailedToSendMessage)));
  });
  ASSERT_FALSE(emitted);
  // Two webviews match, but the first failure ends the loop and is returned. Which of the two
  // comes first is not checked.
  EXPECT_EQ(labels.size(), 1u);
}

TEST(ListenersTest, AnEvaluationMayChangeTheSubscriptions) {
  // A webview that goes while its script is posted drops its subscriptions from inside the
  // evaluation: the table's lock is not held there.
  Listeners listeners;
  subscribe(listeners, "a", "e", EventTarget::any(), 1);
  subscribe(listeners, "b", "e", EventTarget::any(), 2);
  std::vector<std::string> labels;
  ASSERT_TRUE(listeners.emit_js(args("e"), EmitFilter::all(), [&](const std::string& label, std::string) {
    labels.push_back(label);
    listeners.unlisten_all_js(label);
    return EngineResult<void>();
  }));
  // Webview "b" still gets its script after "a" has dropped its subscriptions in the middle of the
  // loop, so a change made here must not upset the rest of the emission.
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "b"}));
  Evaluated after;
  ASSERT_TRUE(listeners.emit_js(args("e"), EmitFilter::all(), after.eval()));
  EXPECT_TRUE(after.scripts.empty());
}

TEST(ListenersTest, UnlistenJsRemovesTheIdWhicheverWebviewHoldsIt) {
  Listeners listeners;
  uint32_t a = subscribe(listeners, "a", "e", EventTarget::any(), 1);
  uint32_t b = subscribe(listeners, "b", "e", EventTarget::any(), 2);
  // No label is given: the id is looked for in the tables of all webviews, and the event name has
  // to match as well.
  listeners.unlisten_js("e", b);
  listeners.unlisten_js("other", a);  // the wrong event name removes nothing
  Evaluated evaluated;
  ASSERT_TRUE(listeners.emit_js(args("e"), EmitFilter::all(), evaluated.eval()));
  std::vector<std::pair<std::string, std::string>> expected = {{"a", scripts::emit_script("e", "null", {a})}};
  EXPECT_EQ(evaluated.scripts, expected);

  listeners.unlisten_all_js("a");
  Evaluated after;
  ASSERT_TRUE(listeners.emit_js(args("e"), EmitFilter::all(), after.eval()));
  EXPECT_TRUE(after.scripts.empty());
}

TEST(ListenersTest, OnlyWindowAimedScriptSubscriptionsCountAsListeningOnAWindow) {
  struct Case {
    EventTarget target;
    bool counts;
  };
  const Case cases[] = {
      {EventTarget::window("main"), true},   {EventTarget::webview_window("main"), true},
      {EventTarget::any(), false},           {EventTarget::any_label("main"), false},
      {EventTarget::webview("main"), false}, {EventTarget::window("other"), false},
  };
  for (const auto& c : cases) {
    // A new table for each target, so one subscription cannot make the next one count.
    Listeners listeners;
    // Held by another webview's table: still counts for the window.
    subscribe(listeners, "side", "corvel://close-requested", c.target, 1);
    // What counts is the label in the target, and only for the Window and WebviewWindow kinds.
    // AnyLabel "main" does not count here, although emissions aimed at window "main" do reach it.
    EXPECT_EQ(listeners.has_js_listener("main", "corvel://close-requested"), c.counts) << c.target.to_json();
    // The event name has to match too: a listener for close requests says nothing about resizing.
    EXPECT_FALSE(listeners.has_js_listener("main", "corvel://resize"));
  }
}

TEST(ListenersTest, PayloadIsWrittenOnceAsJsonText) {
  EXPECT_EQ(args("e").payload, "null");
  EXPECT_EQ(args("e", {{"label", "main"}}).payload, R"({"label":"main"})");
  // A lone 0xFF byte is not UTF-8. The library accepts it into a value and fails only when writing
  // it out, so the error comes from the dump and has to be returned as a Json error, not thrown.
  auto broken = EmitArgs::make("e", std::string("\xff"));
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind(), Error::Kind::Json);
}

}  // namespace
}  // namespace corvel
