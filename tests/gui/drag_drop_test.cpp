// Real file drags from another X client onto the test application's main window reach page
// listeners as "corvel://drag-*" events, for `Any` and for the main webview's own target, while
// the page itself never sees the drop.
//
// The drag source is a GTK window of this process: the GTK loop owns the main thread, the tests
// run on a worker thread and drive the pointer through the X server with xdotool.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/drag_source.h"
#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"
#include "tests/support/patience.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;
namespace x11 = corvel_test::x11;

// Screen layout: the source sits in the top-left corner, the main window well away from it.
constexpr int kSourceX = 40, kSourceY = 40, kSourceSize = 120;
constexpr int kWindowX = 500, kWindowY = 400, kWindowWidth = 400, kWindowHeight = 300;

// ---- the GTK side, run on the main thread

// Runs `work` on the GTK thread and waits for it.
void on_gtk_thread(std::function<void()> work) {
  struct Call {
    std::function<void()> work;
    std::promise<void> done;
  };
  Call call{std::move(work), {}};
  std::future<void> done = call.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<Call*>(data);
        c->work();
        c->done.set_value();
        return G_SOURCE_REMOVE;
      },
      &call);
  done.wait();
}

// The source window in the top-left corner for the lifetime of the object.
class DragSource {
 public:
  DragSource(const std::string& title, const std::vector<std::string>& paths) {
    on_gtk_thread([&] { window_ = drag_test::file_drag_source(title, paths, kSourceX, kSourceY, kSourceSize); });
    x11::wait_for_window(title);
  }
  ~DragSource() { on_gtk_thread([&] { gtk_widget_destroy(window_); }); }
  DragSource(const DragSource&) = delete;

 private:
  GtkWidget* window_ = nullptr;
};

// ---- the page and the pointer

// Every drag event heard by any listener is reported with the order in which the page heard
// it; `fetch` reports may overtake each other. The page accepts drops itself, so a drop that
// reached it would be seen.
constexpr const char* kListeners = R"(
  const I = window.__CORVEL_INTERNALS__;
  let heard = 0, domDrops = 0;
  for (const kind of ['dragenter', 'dragover']) document.addEventListener(kind, (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    domDrops++;
    report({kind: 'dom-drop', order: heard++});
  });
  const listen = (event, target, listener) => I.invoke('plugin:event|listen', {event, target,
      handler: I.transformCallback((e) => report({kind: 'drag', listener, order: heard++, event: e.event,
                                                  payload: e.payload, domDrops}))});
  (async () => {
    try {
      for (const name of ['corvel://drag-enter', 'corvel://drag-over', 'corvel://drag-drop', 'corvel://drag-leave']) {
        await listen(name, {kind: 'Any'}, 'any');
        await listen(name, {kind: 'Webview', label: 'main'}, 'webview');
        await listen(name, {kind: 'Window', label: 'elsewhere'}, 'elsewhere');
      }
      report({kind: 'listening'});
    } catch (error) {
      report({kind: 'listening', error: String(error)});
    }
  })();
)";

constexpr const char* kBody =
    "<div style='position:fixed;inset:0;background:#3a6'>drop here</div>";

// Presses on the source and carries the pointer into the main window, moving within it twice.
std::string drag_into_window() {
  int x = kSourceX + kSourceSize / 2, y = kSourceY + kSourceSize / 2;
  auto at = [](int px, int py) { return "mousemove " + std::to_string(px) + " " + std::to_string(py) + " "; };
  return at(x, y) + "sleep 0.2 mousedown 1 sleep 0.2 " + at(x + 10, y + 10) + "sleep 0.2 " +
         at(kWindowX + 100, kWindowY + 100) + "sleep 0.3 " + at(kWindowX + 120, kWindowY + 110) + "sleep 0.3 " +
         at(kWindowX + 140, kWindowY + 130) + "sleep 0.3 ";
}

// ---- what the page reported

struct Heard {
  std::map<std::string, std::vector<json>> by_listener;  // in the order the page heard them
  std::vector<json> dom_drops;
};

// Collects reports until both listeners have heard `last` (or the app has ended), then orders
// them as the page heard them.
Heard collect_until(LoopbackServer& server, AppProcess& app, const std::string& last) {
  std::vector<json> drags;
  Heard heard;
  int finished = 0;
  const auto deadline = corvel_test::Clock::now() + corvel_test::patience();
  while (finished < 2 && app.running()) {
    if (corvel_test::Clock::now() >= deadline) {
      corvel_test::give_up("both listeners to hear " + last, std::to_string(finished) + " had heard it");
    }
    while (auto drop = server.wait_for("dom-drop", std::chrono::milliseconds(0))) heard.dom_drops.push_back(*drop);
    while (auto report = server.wait_for("drag", std::chrono::milliseconds(0))) {
      if ((*report)["event"] == last) ++finished;
      drags.push_back(std::move(*report));
    }
  }
  std::sort(drags.begin(), drags.end(), [](const json& a, const json& b) { return a["order"] < b["order"]; });
  for (json& d : drags) heard.by_listener[d["listener"]].push_back(d);
  return heard;
}

// The event names in order, with runs of the same name folded into one.
std::vector<std::string> folded_names(const std::vector<json>& drags) {
  std::vector<std::string> names;
  for (const json& d : drags) {
    if (names.empty() || names.back() != d["event"]) names.push_back(d["event"]);
  }
  return names;
}

bool is_position(const json& p) {
  return p.is_object() && p.size() == 2 && p.contains("x") && p["x"].is_number() && p.contains("y") &&
         p["y"].is_number();
}

// Payloads as their names promise: paths on enter and drop only, a position on all but leave.
void expect_payloads(const std::vector<json>& drags, const json& paths) {
  for (const json& d : drags) {
    const json& payload = d["payload"];
    SCOPED_TRACE(d.dump());
    if (d["event"] == "corvel://drag-leave") {
      EXPECT_TRUE(payload.is_null());
      continue;
    }
    ASSERT_TRUE(payload.is_object());
    EXPECT_TRUE(is_position(payload["position"]));
    if (d["event"] == "corvel://drag-over") {
      EXPECT_FALSE(payload.contains("paths"));
    } else {
      EXPECT_EQ(payload["paths"], paths);
    }
  }
}

// One event stream: the webview-target listener hears exactly what `Any` hears, and a listener
// aimed at another label hears nothing.
void expect_same_events(const Heard& heard) {
  auto strip = [](std::vector<json> drags) {
    for (json& d : drags) d = {d["event"], d["payload"]};
    return drags;
  };
  ASSERT_EQ(heard.by_listener.count("any"), 1u);
  ASSERT_EQ(heard.by_listener.count("webview"), 1u);
  EXPECT_EQ(strip(heard.by_listener.at("any")), strip(heard.by_listener.at("webview")));
  EXPECT_EQ(heard.by_listener.count("elsewhere"), 0u);
}

// What every drag must show: the names `Any` heard (runs folded), payloads as the names promise,
// one stream for both listeners, and no drop reaching the page. Gives what `Any` heard.
const std::vector<json>& expect_stream(Heard& heard, const std::vector<std::string>& names, const json& paths) {
  expect_same_events(heard);
  const std::vector<json>& any = heard.by_listener["any"];
  EXPECT_EQ(folded_names(any), names);
  expect_payloads(any, paths);
  EXPECT_TRUE(heard.dom_drops.empty()) << heard.dom_drops.front().dump();
  return any;
}

class DragDrop : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;
  TempDir files;
  std::vector<std::string> paths;

  void SetUp() override {
    for (const char* name : {"one.txt", "two words.txt"}) {
      std::filesystem::path path = files.path() / name;
      std::ofstream(path) << "dragged " << name << "\n";
      paths.push_back(path.string());
    }
    server.page("/", corvel_test::test_page(kListeners, kBody, "Drop target"));
  }

  std::unique_ptr<AppProcess> open_main_window(std::map<std::string, std::string> env = {}) {
    json windows = json::array({{{"label", "main"},
                                 {"title", "Drop target"},
                                 {"url", server.url("/")},
                                 {"x", kWindowX},
                                 {"y", kWindowY},
                                 {"width", kWindowWidth},
                                 {"height", kWindowHeight}}});
    env["CORVEL_TEST_WINDOWS"] = windows.dump();
    env["XDG_DATA_HOME"] = data.str();
    auto app = std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
    json listening = server.wait_for("listening");
    EXPECT_FALSE(listening.contains("error")) << listening.dump();
    x11::wait_for_window("Drop target");
    return app;
  }
};

TEST_F(DragDrop, DroppedFilesReachListenersButNotThePage) {
  DragSource source("Drag source", paths);
  auto app = open_main_window();
  x11::xdotool(drag_into_window() + "mouseup 1");
  Heard heard = collect_until(server, *app, "corvel://drag-drop");

  const std::vector<json>& any =
      expect_stream(heard, {"corvel://drag-enter", "corvel://drag-over", "corvel://drag-drop"}, paths);
  // Dropped where the pointer was released, in the webview's physical pixels (scale 1 here).
  ASSERT_FALSE(any.empty());
  EXPECT_EQ(any.back()["payload"]["position"], (json{{"x", 140}, {"y", 130}}));
  EXPECT_EQ(any.back()["domDrops"], 0);
  app->terminate();
}

TEST_F(DragDrop, ADragThatLeavesWithoutDroppingEndsWithALeave) {
  DragSource source("Drag source", paths);
  auto app = open_main_window();
  int home_x = kSourceX + kSourceSize / 2, home_y = kSourceY + kSourceSize / 2;
  x11::xdotool(drag_into_window() + "mousemove " + std::to_string(home_x) + " " + std::to_string(home_y) +
               " sleep 0.3 mouseup 1");
  Heard heard = collect_until(server, *app, "corvel://drag-leave");

  expect_stream(heard, {"corvel://drag-enter", "corvel://drag-over", "corvel://drag-leave"}, paths);
  app->terminate();
}

TEST_F(DragDrop, AFileNameThatIsNotUtf8ArrivesWithTheByteReplacedWhileDebugLogging) {
  const std::filesystem::path odd = files.path() / "caf\xe9.txt";  // Latin-1 "café"
  std::ofstream(odd) << "dragged\n";
  DragSource source("Drag source", {odd.string()});
  auto app = open_main_window({{"G_MESSAGES_DEBUG", "corvel::manager"}});
  x11::xdotool(drag_into_window() + "mouseup 1");
  Heard heard = collect_until(server, *app, "corvel://drag-drop");
  ASSERT_TRUE(app->running()) << app->err().substr(0, 2000);

  const json shown = json::array({(files.path() / "caf\xef\xbf\xbd.txt").string()});
  expect_stream(heard, {"corvel://drag-enter", "corvel://drag-over", "corvel://drag-drop"}, shown);
  app->terminate();
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  int result = 1;
  std::thread tests([&] {
    result = RUN_ALL_TESTS();
    g_idle_add([](gpointer) -> gboolean {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, nullptr);
  });
  gtk_main();
  tests.join();
  return result;
}
