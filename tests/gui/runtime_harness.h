#pragma once
// Runs GoogleTest inside a live runtime: the GTK loop owns the main thread, so the tests run on
// a worker thread started at Ready and end the process through request_exit with their result.
// Tests see every runtime event through observers called on the main thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/dispatch.h"

namespace runtime_test {

using corvel::RuntimeRunEvent;
using Observer = std::function<void(const RuntimeRunEvent&)>;

struct Harness {
  std::shared_ptr<corvel::RuntimeHandle> handle;
  std::mutex mutex;
  std::map<int, Observer> observers;
  int next_observer = 0;
};

inline Harness& harness() {
  static Harness h;
  return h;
}

inline std::shared_ptr<corvel::RuntimeHandle> handle() { return harness().handle; }

// Observes runtime events for the lifetime of the object.
class Observe {
 public:
  explicit Observe(Observer observer) {
    std::lock_guard lock(harness().mutex);
    id_ = harness().next_observer++;
    harness().observers[id_] = std::move(observer);
  }
  ~Observe() {
    std::lock_guard lock(harness().mutex);
    harness().observers.erase(id_);
  }
  Observe(const Observe&) = delete;

 private:
  int id_;
};

// A value set on one thread and awaited on another. The wait is bounded only so that a broken
// runtime fails the test instead of hanging it.
template <class T>
class Awaited {
 public:
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    cv_.notify_all();
  }
  std::optional<T> get() {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::seconds(60), [&] { return value_.has_value(); });
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<T> value_;
};

// Texts recorded from any thread, awaited by the test.
class EventLog {
 public:
  void add(std::string text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    cv_.notify_all();
  }
  // Waits until the text has been recorded (bounded, so a broken runtime fails the test).
  bool wait_for(const std::string& text) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30),
                        [&] { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); });
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> texts_;
};

// Polls until the condition holds (bounded, so a broken runtime fails the test). For state the
// toolkit applies on its own schedule, such as window-manager hints.
inline bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 1500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

// Runs the function on the main thread and waits for it.
inline void on_main_thread(std::function<void()> f) {
  auto done = std::make_shared<Awaited<bool>>();
  ASSERT_TRUE(handle()->run_on_main_thread([f, done] {
    f();
    done->set(true);
  }).ok());
  ASSERT_TRUE(done->get().has_value());
}

inline void dispatch(const RuntimeRunEvent& event) {
  std::map<int, Observer> observers;
  {
    std::lock_guard lock(harness().mutex);
    observers = harness().observers;
  }
  for (auto& [id, observer] : observers) observer(event);
  // Closing the last window must not end the test process.
  if (auto* exit = std::get_if<corvel::runtime_event::ExitRequested>(&event)) {
    if (!exit->code) exit->reply.send(corvel::ExitRequestedEventAction::Prevent);
  }
}

// The tests' main: create the runtime, run the tests from Ready on, exit with their result.
inline int run_tests(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto runtime = corvel::Runtime::create(std::nullopt);
  if (!runtime.ok()) {
    std::fprintf(stderr, "runtime: %s\n", runtime.error().to_string().c_str());
    return 1;
  }
  harness().handle = (*runtime)->handle();
  // The tests' thread is joined before the loop ends the process, so its thread-local data (the
  // test framework's trace stack among it) is freed rather than left to the leak checker.
  static std::thread tests;
  (*runtime)->run([](RuntimeRunEvent event) {
    if (std::holds_alternative<corvel::runtime_event::Ready>(event)) {
      tests = std::thread([] {
        int result = RUN_ALL_TESTS();
        if (!handle()->request_exit(result).ok()) std::_Exit(result);
      });
    }
    dispatch(event);
    if (std::holds_alternative<corvel::runtime_event::Exit>(event) && tests.joinable()) tests.join();
  });
  return 0;  // not reached: the loop ends the process
}

// A short text naming the event, for logs and order checks.
inline std::string describe(const corvel::WindowEvent& event) {
  namespace we = corvel::window_event;
  if (std::holds_alternative<we::Resized>(event)) return "Resized";
  if (std::holds_alternative<we::Moved>(event)) return "Moved";
  if (std::holds_alternative<we::CloseRequested>(event)) return "CloseRequested";
  if (std::holds_alternative<we::Destroyed>(event)) return "Destroyed";
  if (std::holds_alternative<we::Focused>(event)) return "Focused";
  if (std::holds_alternative<we::ScaleFactorChanged>(event)) return "ScaleFactorChanged";
  if (std::holds_alternative<we::DragDrop>(event)) return "DragDrop";
  return "ThemeChanged";
}

inline std::string describe(const RuntimeRunEvent& event) {
  namespace re = corvel::runtime_event;
  if (std::holds_alternative<re::Exit>(event)) return "Exit";
  if (auto* e = std::get_if<re::ExitRequested>(&event)) {
    return "ExitRequested:" + (e->code ? std::to_string(*e->code) : std::string("none"));
  }
  if (auto* e = std::get_if<re::WindowEvent>(&event)) return "WindowEvent:" + e->label + ":" + describe(e->event);
  if (std::holds_alternative<re::WebviewEvent>(event)) return "WebviewEvent";
  if (std::holds_alternative<re::Ready>(event)) return "Ready";
  if (std::holds_alternative<re::Resumed>(event)) return "Resumed";
  if (std::holds_alternative<re::MainEventsCleared>(event)) return "MainEventsCleared";
  return "UserEvent";
}

inline corvel::PendingWindow window(std::string label, std::string title) {
  corvel::PendingWindow pending;
  pending.label = std::move(label);
  pending.attributes.title = std::move(title);
  return pending;
}

// Creates the window; a refusal fails the test and gives an empty window.
inline corvel::DetachedWindow create(corvel::PendingWindow pending) {
  auto created = handle()->create_window(std::move(pending));
  EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().to_string());
  return created.ok() ? std::move(*created) : corvel::DetachedWindow{};
}

}  // namespace runtime_test
