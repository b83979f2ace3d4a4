#pragma once
// The application builder, the application object and its run loop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/app_manager.h"
#include "engine/config/context.h"
#include "engine/plugin.h"
#include "engine/run_event.h"

namespace corvel {

class App;

using SetupHook = std::function<Result<void, std::string>(App&)>;
using RunHandler = std::function<void(const AppHandle&, const RunEvent&)>;

class App {
 public:
  App(std::unique_ptr<Runtime> runtime, SetupHook setup, AppHandle handle);
  const AppHandle& handle() const { return handle_; }
  // Runs the loop on this thread until the process ends with the loop's exit code.
  [[noreturn]] void run(RunHandler callback = {});

 private:
  void on_runtime_event(RuntimeRunEvent event, const RunHandler& callback);
  void on_ready();
  void dispatch(const RunEvent& event, const RunHandler& callback);

  std::unique_ptr<Runtime> runtime_;
  SetupHook setup_;
  AppHandle handle_;
  bool setup_has_run_ = false;
};

class Builder {
 public:
  // Draws the invoke key and renders the bridge script; fatal if either fails.
  Builder();

  Builder& setup(SetupHook hook);
  Builder& invoke_handler(WebviewManager::InvokeHandler handler);
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T>
  Builder& manage(T value) {
    auto shared = std::make_shared<T>(std::move(value));
    state_.push_back([shared](StateManager& s) { s.set<T>(std::move(*shared)); });
    return *this;
  }
  Builder& register_uri_scheme_protocol(std::string scheme, SchemeHandler handler);
  Builder& on_page_load(WebviewManager::PageLoadHandler handler);
  // Asked for every failed main-frame load of every webview (main thread).
  Builder& on_load_failed(LoadFailedHandler handler);
  // Asked when the web process of a webview's page ends (main thread). Without one, the engine
  // logs a warning naming the reason and reloads the page.
  Builder& on_web_process_terminated(WebProcessTerminatedHandler handler);
  Builder& on_window_event(WindowEventHook listener);
  Builder& on_webview_event(WebviewEventHook listener);
  Builder& on_menu_event(MenuManager::AppListener listener);
  Builder& channel_interceptor(WebviewManager::ChannelInterceptor interceptor);
  // Where pages may go: navigations and new-window requests of every webview.
  Builder& navigation_policy(NavigationPolicy policy);
  /// What pages may use (notifications, location, camera, ...); members left empty keep the
  /// default policy's (refuse without asking).
  Builder& permission_policy(PermissionPolicy policy);

  const std::string& invoke_key() const { return invoke_key_; }

  EngineResult<std::unique_ptr<App>> build(Context context);
  // Builds and runs; returns only a build error.
  EngineResult<void> run(Context context, RunHandler callback = {});

 private:
  std::string invoke_key_;
  std::string invoke_initialization_script_;
  SetupHook setup_;
  WebviewManager::InvokeHandler invoke_handler_;
  WebviewManager::PageLoadHandler on_page_load_;
  LoadFailedHandler on_load_failed_;
  WebProcessTerminatedHandler on_web_process_terminated_;
  WebviewManager::ChannelInterceptor channel_interceptor_;
  std::optional<NavigationPolicy> navigation_policy_;
  PermissionPolicy permission_policy_ = default_permission_policy();
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::function<void(StateManager&)>> state_;
  std::map<std::string, SchemeHandler> uri_scheme_protocols_;
  std::vector<WindowEventHook> window_event_listeners_;
  std::vector<WebviewEventHook> webview_event_listeners_;
  std::vector<MenuManager::AppListener> menu_event_listeners_;
};

}  // namespace corvel
