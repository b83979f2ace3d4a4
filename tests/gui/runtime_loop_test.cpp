// The runtime's loop: message order and thread, request-reply on the main thread, the exit and
// close protocols. Process-level behaviour (exit status, first ids) runs in child processes of
// this same binary, started with --scenario=<name>.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/runtime_harness.h"
#include "tests/support/app_process.h"

namespace {

using namespace corvel;
using runtime_test::Awaited;
using runtime_test::describe;
using runtime_test::handle;
using runtime_test::Observe;

// Eight threads post 250 numbered tasks each, and the numbers 0 to 1999 must come back in that
// order. The last task to run, whatever its number, completes the wait, so a wrong order shows up
// as a failed comparison.
TEST(RuntimeLoop, MessagesFromManyThreadsRunOnTheMainThreadInPostingOrder) {
  constexpr int kThreads = 8, kPerThread = 250;
  std::mutex post_mutex;
  int posted = 0;
  std::vector<int> executed;  // main thread only
  std::atomic<int> off_main{0};
  auto done = std::make_shared<Awaited<bool>>();

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        // The lock makes the number the posting order across threads.
        std::lock_guard lock(post_mutex);
        int n = posted++;
        // The post happens while the lock is still held; releasing it after taking the number
        // would let another thread post a higher number first. The task copies n but refers to the
        // test's locals, which stay alive because the test waits for the last task.
        ASSERT_TRUE(handle()->run_on_main_thread([&, n] {
          if (!handle()->is_main_thread()) ++off_main;
          executed.push_back(n);
          if (executed.size() == kThreads * kPerThread) done->set(true);
        }).ok());
      }
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_TRUE(done->get());
  EXPECT_EQ(off_main.load(), 0);
  std::vector<int> expected(kThreads * kPerThread);
  for (int i = 0; i < kThreads * kPerThread; ++i) expected[i] = i;
  EXPECT_EQ(executed, expected);
}

TEST(RuntimeLoop, QueriesIssuedOnTheMainThreadAnswerAtOnce) {
  PendingWindow pending = runtime_test::window("query-main", "Query on main");
  pending.attributes.inner_size = LogicalSize{320, 240};
  auto created = handle()->create_window(std::move(pending));
  ASSERT_TRUE(created.ok()) << created.error().to_string();
  auto dispatcher = created->dispatcher;

  std::string title;
  std::optional<PhysicalSize> size;
  bool nested_task_ran_inline = false;
  // Results go into locals and are checked afterwards, because an ASSERT inside the lambda leaves
  // the lambda and not the test. A failed query leaves the title empty or the size unset, and the
  // checks below then fail.
  runtime_test::on_main_thread([&] {
    ASSERT_TRUE(handle()->is_main_thread());
    auto t = dispatcher->title();
    auto s = dispatcher->inner_size();
    if (t.ok()) title = *t;
    if (s.ok()) size = *s;
    // A task sent from the main thread runs before the call returns.
    (void)handle()->run_on_main_thread([&] { nested_task_ran_inline = true; });
  });
  EXPECT_EQ(title, "Query on main");
  ASSERT_TRUE(size);
  // The size was asked for in logical units and is compared in physical ones, so this equality
  // needs a display with scale factor 1.
  EXPECT_EQ(*size, (PhysicalSize{320, 240}));
  EXPECT_TRUE(nested_task_ran_inline);
  ASSERT_TRUE(dispatcher->destroy().ok());
}

TEST(RuntimeLoop, PreventedExitRequestKeepsTheLoopRunning) {
  auto seen = std::make_shared<Awaited<std::optional<int>>>();
  Observe observe([seen](const RuntimeRunEvent& event) {
    // The code is optional, and an empty optional does not equal 5. An exit request without a
    // code, or with another one, therefore gets no answer from this observer.
    if (auto* exit = std::get_if<runtime_event::ExitRequested>(&event); exit && exit->code == 5) {
      exit->reply.send(ExitRequestedEventAction::Prevent);
      seen->set(exit->code);
    }
  });
  std::thread([] { ASSERT_TRUE(handle()->request_exit(5).ok()); }).join();
  auto code = seen->get();
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 5);
  // Still alive: a later task runs.
  bool ran = false;
  runtime_test::on_main_thread([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST(RuntimeLoop, CursorPositionOnX11IsAnswered) {
  auto position = handle()->cursor_position();
  ASSERT_TRUE(position.ok()) << position.error().to_string();
  EXPECT_GE(position->first, 0);
  EXPECT_GE(position->second, 0);
}

// ---- child processes

std::vector<std::string> lines(const std::string& text) {
  // Splits at newlines. A closing newline adds no empty entry, so "a\nb\n" gives two lines, and
  // empty text gives an empty vector, which the test without a display relies on.
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct ChildResult {
  int status;
  std::vector<std::string> out;
  std::string err;
};

ChildResult run_child(const std::string& scenario, std::map<std::string, std::string> env = {}) {
  // The link is resolved here in the parent, since /proc/self means whichever process looks it up.
  // It exists on Linux, and read_symlink throws if it cannot be read.
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  corvel_test::AppProcess child(self, env, {"--scenario=" + scenario});
  // The wait comes before output is collected, so that out and err hold what the child wrote up to
  // its end.
  int status = child.wait();
  return {status, lines(child.out()), child.err()};
}

// The loop promises `Ready` first and `Exit` last, with every iteration's batch closed by
// `MainEventsCleared`; work posted from another thread may land before or after the first of
// those. So: the lines without "MainEventsCleared", and whether one came before `Exit`.
struct LoopTrace {
  std::vector<std::string> events;
  bool cleared_before_exit = false;
};

LoopTrace trace_of(const std::vector<std::string>& out) {
  LoopTrace trace;
  for (const std::string& line : out) {
    if (line == "MainEventsCleared") {
      trace.cleared_before_exit = true;
    } else {
      trace.events.push_back(line);
    }
  }
  return trace;
}

TEST(RuntimeProcess, ClosingTheLastWindowEndsTheProcessWithStatusZero) {
  ChildResult r = run_child("last-window");
  EXPECT_EQ(r.status, 0) << r.err;
  LoopTrace trace = trace_of(r.out);
  EXPECT_TRUE(trace.cleared_before_exit) << r.err;
  // The two receivers swap places: for CloseRequested the window's listener runs before the run
  // callback, for Destroyed after it. The exit request reads "none" because it came from the last
  // window going away and not from a call with a code.
  std::vector<std::string> expected = {
      "Ready",
      "listener:CloseRequested",
      "callback:WindowEvent:only:CloseRequested",
      "callback:WindowEvent:only:Destroyed",
      "listener:Destroyed",
      "callback:ExitRequested:none",
      "callback:Exit",
  };
  EXPECT_EQ(trace.events, expected) << r.err;
}

TEST(RuntimeProcess, RequestedExitEndsTheProcessWithItsCode) {
  ChildResult r = run_child("exit-code");
  EXPECT_EQ(r.status, 7) << r.err;
  LoopTrace trace = trace_of(r.out);
  EXPECT_TRUE(trace.cleared_before_exit) << r.err;
  std::vector<std::string> expected = {"Ready", "callback:ExitRequested:7", "callback:Exit"};
  EXPECT_EQ(trace.events, expected) << r.err;
}

TEST(RuntimeProcess, WindowAndWebviewIdsCountFromZeroIndependently) {
  ChildResult r = run_child("ids");
  EXPECT_EQ(r.status, 0) << r.err;
  LoopTrace trace = trace_of(r.out);
  EXPECT_TRUE(trace.cleared_before_exit) << r.err;
  // Window a has no webview, so it uses up window id 0 but no webview id. Windows b and c then
  // pair 1 with 0 and 2 with 1. They are still open when the exit is requested, and no Destroyed
  // is expected for them.
  std::vector<std::string> expected = {"Ready", "window:0", "window:1 webview:0",
                                       "window:2 webview:1", "callback:ExitRequested:0", "callback:Exit"};
  EXPECT_EQ(trace.events, expected) << r.err;
}

TEST(RuntimeProcess, NoDisplayIsFatal) {
  // GDK_BACKEND holds GTK to X11, so the unusable DISPLAY decides the outcome. run_scenario would
  // return 2 for an error reported by create, so status 101 shows that the process ended before
  // that return.
  ChildResult r = run_child("no-display", {{"DISPLAY", ":987654"}, {"GDK_BACKEND", "x11"}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.err.rfind("Failed to initialize gtk backend!", 0), 0u) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// ---- the child side

void print(const std::string& line) {
  // Output to a pipe is buffered in blocks, and the loop ends the process by itself. Flushing each
  // line gets it to the parent however the process exits.
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void scenario_last_window() {
  auto created = handle()->create_window(runtime_test::window("only", "Only window"));
  if (!created.ok()) return print("error:" + created.error().to_string());
  // The listener is attached before close is called, so that it sees CloseRequested as well as
  // Destroyed. Other window events are dropped because the parent compares the whole trace.
  created->dispatcher->on_window_event([](const WindowEvent& event) {
    std::string name = describe(event);
    if (name == "CloseRequested" || name == "Destroyed") print("listener:" + name);
  });
  (void)created->dispatcher->close();
}

void scenario_ids() {
  auto with_webview = [](std::string label) {
    PendingWindow pending = runtime_test::window(label, label);
    PendingWebview webview;
    webview.label = label;
    webview.attributes.url = "about:blank";
    pending.webview = std::move(webview);
    return pending;
  };
  auto a = handle()->create_window(runtime_test::window("a", "a"));
  auto b = handle()->create_window(with_webview("b"));
  auto c = handle()->create_window(with_webview("c"));
  if (!a.ok() || !b.ok() || !c.ok()) return print("error: creation failed");
  print("window:" + std::to_string(a->id));
  print("window:" + std::to_string(b->id) + " webview:" + std::to_string(b->webview->dispatcher->webview_id()));
  print("window:" + std::to_string(c->id) + " webview:" + std::to_string(c->webview->dispatcher->webview_id()));
  (void)handle()->request_exit(0);
}

int run_scenario(const std::string& name) {
  auto runtime = Runtime::create(std::nullopt);
  if (!runtime.ok()) return 2;
  // The handle must be in the harness before run starts, because the scenario thread started at
  // Ready reaches the runtime through handle().
  runtime_test::harness().handle = (*runtime)->handle();
  (*runtime)->run([name, cleared = false](RuntimeRunEvent event) mutable {
    std::string text = describe(event);
    if (text == "Ready") {
      print(text);
      // The scenario gets a thread of its own so that the callback can return and the loop can
      // serve its requests. It is detached because the loop ends the process, and it copies the
      // name because it outlives this call of the callback.
      std::thread([name] {
        if (name == "last-window") scenario_last_window();
        if (name == "exit-code") (void)handle()->request_exit(7);
        if (name == "ids") scenario_ids();
      }).detach();
    } else if (text == "MainEventsCleared") {
      if (!cleared) print(text);  // the first is enough to show one came
      cleared = true;
    } else if (text.find(":Resized") == std::string::npos && text.find(":Moved") == std::string::npos &&
               text.find(":Focused") == std::string::npos) {
      // Resized, Moved and Focused are left out, since their number and timing depend on the
      // window system and would make the exact comparison in the parent unstable.
      print("callback:" + text);
    }
  });
  return 0;  // not reached: the loop ends the process
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The prefix is 11 characters long, hence the substr. This check comes before the test runner,
    // so a child plays its scenario and does not start the tests again.
    if (arg.rfind("--scenario=", 0) == 0) return run_scenario(arg.substr(11));
  }
  return runtime_test::run_tests(argc, argv);
}
