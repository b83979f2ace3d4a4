// An engine application whose access list admits every command of its plugins and of the core
// command sets, for local pages and for loopback pages, so tests drive the bridge end to end from
// real page scripts. Its
// context is compiled from app.json, capabilities/open.json and permissions/test.json; the
// window list and the scenario come from the environment (a native handler of the event
// "native-probe" always prints what it hears, "native heard: {payload}"):
//   CORVEL_TEST_WINDOWS  JSON array of window options (default: one "main" window at CORVEL_TEST_URL)
//   CORVEL_TEST_URL      address of the main window (default: the embedded index page)
//   CORVEL_TEST_CSP      content security policy of the embedded pages
//   CORVEL_TEST_LOG      a log target whose records are printed as "log: <message>", debug ones too
//   CORVEL_TEST_SCENARIO "exit-3" | "prevent-then-exit" | "plugin-config-1" | "setup-fails" | "managers" | "page-load" |
//                        "navigation-policy" | "cycles" (CORVEL_TEST_CYCLES window-and-webview cycles, default 500) | ""
#include <glib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/app_manager.h"
#include "engine/ipc/core_manifests.h"
#include "engine/manager/navigation_policy.h"
#include "engine/manager/webview_builder.h"
#include "engine/manager/window_builder.h"
#include "engine/plugins/clipboard/clipboard_plugin.h"
#include "engine/plugins/dialog/dialog_plugin.h"
#include "engine/plugins/opener/opener_plugin.h"
#include "engine/notification/notification_plugin.h"
#include "engine/start.h"
#include "engine/webview/permission_policy.h"
#include "tests/app/test_plugin.h"

namespace corvel_test {
corvel::Context make_context();
std::map<std::string, corvel::Manifest> manifests();
corvel::ResolvedTables access_tables();
}

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

// The configured window, or the list the test gives.
std::vector<corvel::WindowConfig> windows(std::vector<corvel::WindowConfig> configured) {
  std::string json = env_or("CORVEL_TEST_WINDOWS", "");
  if (json.empty()) {
    if (const char* text = std::getenv("CORVEL_TEST_URL")) {
      auto url = corvel::webview_url_from_string(text);
      if (!url) throw std::runtime_error(url.error().to_string());
      configured.at(0).url = *url;
    }
    return configured;
  }
  std::vector<corvel::WindowConfig> out;
  for (auto& item : nlohmann::json::parse(json)) {
    auto config = corvel::window_config_from_json(item);
    if (!config) throw std::runtime_error(config.error().to_string());
    out.push_back(*config);
  }
  return out;
}

// A 2 x 1 default window icon: one red and one blue pixel.
constexpr uint8_t kIcon[] = {255, 0, 0, 255, 0, 0, 255, 255};

// The open capability also admits every command of every core set, with the same entries, so
// that pages drive the engine's command sets end to end: "core:window" -> "plugin:window|...".
corvel::ResolvedTables with_core_commands(corvel::ResolvedTables tables) {
  const auto open = tables.allowed_commands.at("plugin:test|echo");
  for (const auto& [key, manifest] : corvel::core_manifests()) {
    if (key.rfind("core:", 0) != 0) continue;
    for (const auto& [id, permission] : manifest.permissions) {
      for (const std::string& command : permission.commands_allow) {
        tables.allowed_commands["plugin:" + key.substr(5) + "|" + command] = open;
      }
    }
  }
  return tables;
}

corvel::Context make_context() {
  corvel::Context context = corvel_test::make_context();
  context.default_window_icon = corvel::Image(std::span<const uint8_t>(kIcon), 2, 1);
  context.runtime_authority =
      corvel::RuntimeAuthority(corvel_test::manifests(), with_core_commands(corvel_test::access_tables()));
  context.config.app.windows = windows(std::move(context.config.app.windows));
  if (env_or("CORVEL_TEST_SCENARIO", "") == "plugin-config-1") context.config.plugins["path"] = 1;
  // A content security policy for the embedded pages, e.g. "default-src 'self'; script-src 'self'".
  if (const char* csp = std::getenv("CORVEL_TEST_CSP")) context.config.app.security.csp = corvel::Csp{csp};
  return context;
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Refusals of the window manager, printed for the test to read; nothing native may appear.
void try_bad_windows(const corvel::AppHandle& handle) {
  auto duplicate = corvel::WindowBuilder(handle, "main").build();
  say("duplicate: " + (duplicate ? std::string("created") : duplicate.error().to_string()));
  auto invalid = corvel::WindowBuilder(handle, "a b").build();
  say("invalid: " + (invalid ? std::string("created") : invalid.error().to_string()));
  auto second = corvel::WindowBuilder(handle, "second").build();
  if (!second) return say("second: " + second.error().to_string());
  auto main_webview = handle.get_webview("main");
  if (!main_webview) return say("reparent: no main webview");
  auto moved = main_webview->reparent(*second);
  say("reparent: " + (moved ? std::string("moved") : moved.error().to_string()));
  say("windows: " + std::to_string(handle.windows().size()) + " webviews: " + std::to_string(handle.webviews().size()));
  (void)second->dispatcher().close();
}

std::string page_load_line(const char* who, const std::string& label, const std::string& url,
                           corvel::PageLoadEvent event) {
  return std::string(who) + " page-load " + label + " " +
         (event == corvel::PageLoadEvent::Started ? "started " : "finished ") + url;
}

// Page loads as the application, a plugin and a webview builder hear them, in the order they hear them.
void watch_page_loads(corvel::Builder& builder) {
  builder.on_page_load([](const corvel::Webview& webview, const corvel::PageLoadPayload& load) {
    say(page_load_line("app", webview.label(), load.url, load.event));
  });
  builder.plugin(corvel::PluginBuilder("page-load-probe")
                     .on_page_load([](const corvel::Webview& webview, const corvel::PageLoadPayload& load) {
                       say(page_load_line("plugin", webview.label(), load.url, load.event));
                     })
                     .build());
}

// Prints every request and chooses by the address: a path with "/related", "/outside" or "/deny"
// asks for that choice; anything else is allowed.
void decide_by_address(corvel::Builder& builder) {
  corvel::NavigationPolicy policy;
  policy.decide = [](const corvel::NavigationRequest& r) {
    say(std::string(r.kind == corvel::NavigationRequest::Kind::NewWindow ? "new-window " : "navigation ") + r.url +
        " from " + r.frame_origin + " of " + r.webview_label + " gesture " + (r.user_gesture ? "1" : "0") + " link " +
        (r.link_click ? "1" : "0") + " popup " + (r.from_popup ? "1" : "0"));
    if (r.url.find("/related") != std::string::npos) return corvel::NavigationChoice::CreateRelated;
    if (r.url.find("/outside") != std::string::npos) return corvel::NavigationChoice::OpenOutside;
    if (r.url.find("/deny") != std::string::npos) return corvel::NavigationChoice::Deny;
    return corvel::NavigationChoice::Allow;
  };
  builder.navigation_policy(std::move(policy));
}

// The notification command set, under a policy that prints every request ("permission <kind>
// <origin> main <0|1>") and asks for notifications until they are granted; the rest is refused.
void ask_for_notifications(corvel::Builder& builder) {
  builder.plugin(corvel::notification_plugin());
  struct Granted {
    std::mutex mutex;
    std::set<std::string> origins;
    bool has(const std::string& origin) {
      std::lock_guard lock(mutex);
      return origins.count(origin) != 0;
    }
  };
  auto granted = std::make_shared<Granted>();
  corvel::PermissionPolicy policy;
  policy.decide = [granted](const corvel::Webview&, const corvel::PermissionRequest& r, corvel::PermissionReply reply) {
    say(std::string("permission ") + corvel::permission_kind_name(r.kind) + " " + r.origin + " main " +
        (r.main_frame ? "1" : "0"));
    if (r.kind != corvel::PermissionKind::Notifications) return reply.deny();
    if (granted->has(r.origin)) return reply.allow();
    reply.ask([granted, origin = r.origin](bool allowed) {
      std::lock_guard lock(granted->mutex);
      if (allowed) granted->origins.insert(origin);
    });
  };
  policy.state = [granted](const corvel::Webview&, const corvel::PermissionRequest& r) {
    if (r.kind != corvel::PermissionKind::Notifications) return corvel::PermissionState::Denied;
    return granted->has(r.origin) ? corvel::PermissionState::Granted : corvel::PermissionState::Prompt;
  };
  builder.permission_policy(std::move(policy));
}

// A native listener pages can emit to: prints every payload it hears.
void listen_natively(const corvel::AppHandle& handle) {
  handle.manager()->listeners().listen("native-probe", corvel::EventTarget::any(), [](const corvel::Event& event) {
    say("native heard: " + event.payload);
  });
}

void open_side_window(const corvel::AppHandle& handle) {
  corvel::WebviewBuilder webview("side", corvel::WebviewUrl{corvel::WebviewUrl::Kind::AppPath, "index.html"});
  webview.on_page_load([](const std::string& url, corvel::PageLoadEvent event) {
    say(page_load_line("builder", "side", url, event));
  });
  auto created = corvel::WindowBuilder(handle, "side").with_webview(std::move(webview));
  if (!created) say("side: " + created.error().to_string());
}

// Window-and-webview cycles: each window is created with its webview and closed, and the next one
// waits for its destruction. Open file descriptors and registry sizes are printed at the end of
// every cycle, as "cycle <n> fds <count> windows <count> webviews <count>", and what they refer to at
// the end of each half of the cycles, as "descriptors at cycle <n>: <fd>:<target> ...".
struct Cycles {
  std::mutex mutex;
  std::condition_variable destroyed;
  bool gone = false;
};

Cycles& cycles() {
  static Cycles instance;
  return instance;
}

size_t open_fds() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// What each open descriptor refers to, "fd:target" separated by spaces, for a test to show.
std::string open_fd_targets() {
  std::string out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    out += (out.empty() ? "" : " ") + entry.path().filename().string() + ":" + (error ? "?" : target.string());
  }
  return out;
}

// Child processes (WebKit's web processes among them).
size_t child_processes() {
  size_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (int pid = 0; children >> pid;) ++count;
  }
  return count;
}

void run_cycles(const corvel::AppHandle& handle, int count) {
  const size_t children_before = child_processes();
  for (int i = 0; i < count; ++i) {
    {
      std::lock_guard lock(cycles().mutex);
      cycles().gone = false;
    }
    auto created = corvel::WindowBuilder(handle, "cycle")
                       .with_webview(corvel::WebviewBuilder("cycle", *corvel::webview_url_from_string("index.html")));
    if (!created) return say("cycle failed: " + created.error().to_string());
    (void)created->first.dispatcher().close();
    std::unique_lock lock(cycles().mutex);
    cycles().destroyed.wait(lock, [] { return cycles().gone; });
    lock.unlock();
    // The closed webview's web process winds down on its own; counts are taken once it has.
    while (child_processes() > children_before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    say("cycle " + std::to_string(i) + " fds " + std::to_string(open_fds()) + " windows " +
        std::to_string(handle.windows().size()) + " webviews " + std::to_string(handle.webviews().size()));
    if (i == count / 2 - 1 || i == count - 1) {
      say("descriptors at cycle " + std::to_string(i) + ": " + open_fd_targets());
    }
  }
  say("cycles done");
}

void note_cycle_destroyed(const corvel::RunEvent& event) {
  auto* window = event.get<corvel::run_event::WindowEvent>();
  if (!window || window->label != "cycle" || !std::holds_alternative<corvel::window_event::Destroyed>(window->event)) {
    return;
  }
  std::lock_guard lock(cycles().mutex);
  cycles().gone = true;
  cycles().destroyed.notify_all();
}

// Records of one target, for tests that watch what the engine logs.
GLogWriterOutput print_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer target) {
  std::string domain, message;
  for (gsize i = 0; i < count; ++i) {
    std::string key = fields[i].key;
    auto text = [&] { return fields[i].length < 0 ? std::string(static_cast<const char*>(fields[i].value))
                                                  : std::string(static_cast<const char*>(fields[i].value),
                                                                size_t(fields[i].length)); };
    if (key == "GLIB_DOMAIN") domain = text();
    if (key == "MESSAGE") message = text();
  }
  if (domain == static_cast<const char*>(target)) say("log: " + message);
  return g_log_writer_default(level, fields, count, nullptr);
}

void print_event(const corvel::RunEvent& event) {
  if (auto* window = event.get<corvel::run_event::WindowEvent>()) {
    if (std::holds_alternative<corvel::window_event::Destroyed>(window->event)) say("destroyed: " + window->label);
  }
  const char* name = nullptr;
  if (auto* requested = event.get<corvel::run_event::ExitRequested>()) {
    std::printf("event: ExitRequested %s\n", requested->code ? std::to_string(*requested->code).c_str() : "none");
  } else if (event.get<corvel::run_event::Exit>()) {
    name = "Exit";
  } else if (event.get<corvel::run_event::Ready>()) {
    name = "Ready";
  }
  if (name) std::printf("event: %s\n", name);
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::string scenario = env_or("CORVEL_TEST_SCENARIO", "");
  if (const char* target = std::getenv("CORVEL_TEST_LOG")) g_log_set_writer_func(print_log, g_strdup(target), g_free);
  corvel::Builder builder;
  builder.plugin(test_plugin());
  builder.plugin(corvel::dialog_plugin());
  builder.plugin(corvel::clipboard_plugin());
  builder.plugin(corvel::opener_plugin());
  if (scenario == "page-load") watch_page_loads(builder);
  if (scenario == "navigation-policy") decide_by_address(builder);
  if (scenario == "permissions") ask_for_notifications(builder);
  // Every menu activation as the application and the main window hear it.
  builder.on_menu_event([](const corvel::AppHandle&, const corvel::run_event::MenuEvent& event) {
    say("menu event: " + event.id);
  });
  builder.setup([scenario](corvel::App& app) -> corvel::Result<void, std::string> {
    if (scenario == "setup-fails") return corvel::fail(std::string("the test setup failed"));
    corvel::AppHandle handle = app.handle();
    if (auto main = handle.get_window("main")) {
      main->on_menu_event([](const corvel::Window& window, const corvel::run_event::MenuEvent& event) {
        say("window menu event: " + window.label() + " " + event.id);
      });
    }
    listen_natively(handle);
    if (scenario == "managers") try_bad_windows(handle);
    if (scenario == "page-load") open_side_window(handle);
    if (scenario == "cycles") {
      const int count = std::stoi(env_or("CORVEL_TEST_CYCLES", "500"));
      std::thread([handle, count] { run_cycles(handle, count); }).detach();
    }
    if (scenario == "exit-3" || scenario == "prevent-then-exit") {
      std::thread([handle, scenario] {
        handle.manager()->resources().add(std::make_shared<NoisyResource>());
        if (scenario == "prevent-then-exit") handle.exit(4);
        handle.exit(3);
      }).detach();
    }
    return {};
  });
  bool prevented = false;
  corvel::start(std::move(builder), make_context,
                [scenario, prevented](const corvel::AppHandle& app, const corvel::RunEvent& event) mutable {
                  print_event(event);
                  note_cycle_destroyed(event);
                  if (auto* window = event.get<corvel::run_event::WindowEvent>()) {
                    if (std::holds_alternative<corvel::window_event::Destroyed>(window->event)) {
                      say("after destroy of " + window->label + ": window " +
                          (app.get_window(window->label) ? "found" : "gone") + ", webview " +
                          (app.get_webview(window->label) ? "found" : "gone"));
                    }
                  }
                  auto* requested = event.get<corvel::run_event::ExitRequested>();
                  if (requested && scenario == "prevent-then-exit" && !prevented) {
                    prevented = true;
                    requested->prevent_exit();
                  }
                  if (event.get<corvel::run_event::Exit>()) {
                    std::printf("windows: %zu\n", app.windows().size());
                    std::fflush(stdout);
                  }
                });
}
