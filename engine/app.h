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
#include "engine/network/negotiate_origins.h"
#include "engine/instance/launch.h"
#include "engine/plugin.h"
#include "engine/run_event.h"

namespace corvel {

class App;
class Launches;

/// Runs once, on the main thread, when the loop first turns; an error stops the start.
using SetupHook = std::function<Result<void, std::string>(App&)>;
/// Sees every run-loop event, after the engine and its plugins.
using RunHandler = std::function<void(const AppHandle&, const RunEvent&)>;

/// The built application: owns the native runtime and runs its loop.
class App {
 public:
  /// Made by Builder::build().
  App(std::unique_ptr<Runtime> runtime, SetupHook setup, AppHandle handle);
  /// A handle to the application, for use from any thread.
  const AppHandle& handle() const { return handle_; }
  /// Runs the loop on this thread until the process ends with the loop's exit code.
  [[noreturn]] void run(RunHandler callback = {});

 private:
  void on_runtime_event(RuntimeRunEvent event, const RunHandler& callback);
  void on_ready();
  void dispatch(const RunEvent& event, const RunHandler& callback);

  friend class Builder;
  std::unique_ptr<Runtime> runtime_;
  SetupHook setup_;
  AppHandle handle_;
  bool setup_has_run_ = false;
  std::shared_ptr<Launches> launches_;
};

/// Collects what an application adds to the engine, then builds and runs it.
class Builder {
 public:
  /// Draws the invoke key and renders the bridge script; fatal if either fails.
  Builder();

  /// The hook run once the loop is up and the configured windows exist.
  Builder& setup(SetupHook hook);
  /// Answers invokes of commands no plugin owns ("add" rather than "plugin:x|add").
  Builder& invoke_handler(WebviewManager::InvokeHandler handler);
  /// Adds a plugin; plugins are asked in the order they were added.
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T>
  /// Puts a value of type T into the managed state, for commands to read.
  Builder& manage(T value) {
    auto shared = std::make_shared<T>(std::move(value));
    state_.push_back([shared](StateManager& s) { s.set<T>(std::move(*shared)); });
    return *this;
  }
  /// Serves a URI scheme of its own in every webview.
  Builder& register_uri_scheme_protocol(std::string scheme, SchemeHandler handler);
  /// Told when any webview's page starts and finishes loading.
  Builder& on_page_load(WebviewManager::PageLoadHandler handler);
  /// Asked for every failed main-frame load of every webview (main thread).
  Builder& on_load_failed(LoadFailedHandler handler);
  /// Asked when the web process of a webview's page ends (main thread). Without one, the engine
  /// logs a warning naming the reason and reloads the page.
  Builder& on_web_process_terminated(WebProcessTerminatedHandler handler);
  /// Told of every window event (resized, moved, focus, close requested, ...).
  Builder& on_window_event(WindowEventHook listener);
  /// Told of every webview event (drag and drop).
  Builder& on_webview_event(WebviewEventHook listener);
  /// Told when the user activates an item of any menu.
  Builder& on_menu_event(MenuManager::AppListener listener);
  /// Sees channel messages to pages first, and may take them.
  Builder& channel_interceptor(WebviewManager::ChannelInterceptor interceptor);
  /// Where pages may go: navigations and new-window requests of every webview.
  Builder& navigation_policy(NavigationPolicy policy);
  /// Further origins (intranet http ones above all) to which the web engine offers Kerberos
  /// sign-in; every https origin of the configured windows keeps it too. Empty leaves the web
  /// engine's default: every https origin, no http one.
  Builder& negotiate_origins(NegotiateOrigins origins);
  /// Makes the application the only running one of its identifier and data directory for its
  /// user. The first launch owns a session-bus name made of both; a later launch hands its
  /// arguments, working directory and activation token to it and ends with status 0. The first
  /// then calls `on_launch` (main thread) and, when `present_main_window`, brings its main window
  /// forward with the focus. Without a session bus a lock file in the data directory keeps a
  /// second process away: it says so on standard error and ends with a failure status.
  Builder& single_instance(LaunchHook on_launch = {}, bool present_main_window = true);
  /// Gives the application each URL of the command line, of the first launch and (with
  /// `single_instance`) of later ones, once the main window's first page has loaded.
  Builder& on_open_url(OpenUrlHook hook);
  /// What pages may use (notifications, location, camera, ...); members left empty keep the
  /// default policy's (refuse without asking).
  Builder& permission_policy(PermissionPolicy policy);

  /// The secret that pages send with every invoke; made per process.
  const std::string& invoke_key() const { return invoke_key_; }

  /// Builds the application around the compiled-in context.
  EngineResult<std::unique_ptr<App>> build(Context context);
  /// Builds and runs; returns only a build error.
  EngineResult<void> run(Context context, RunHandler callback = {});

 private:
  std::shared_ptr<Launches> make_launches(AppManager& manager);

  std::string invoke_key_;
  std::string invoke_initialization_script_;
  SetupHook setup_;
  WebviewManager::InvokeHandler invoke_handler_;
  WebviewManager::PageLoadHandler on_page_load_;
  LoadFailedHandler on_load_failed_;
  WebProcessTerminatedHandler on_web_process_terminated_;
  WebviewManager::ChannelInterceptor channel_interceptor_;
  std::optional<NavigationPolicy> navigation_policy_;
  NegotiateOrigins negotiate_origins_;
  bool single_instance_ = false;
  LaunchHook on_launch_;
  bool present_on_launch_ = true;
  OpenUrlHook on_open_url_;
  PermissionPolicy permission_policy_ = default_permission_policy();
  std::vector<std::unique_ptr<Plugin>> plugins_;
  std::vector<std::function<void(StateManager&)>> state_;
  std::map<std::string, SchemeHandler> uri_scheme_protocols_;
  std::vector<WindowEventHook> window_event_listeners_;
  std::vector<WebviewEventHook> webview_event_listeners_;
  std::vector<MenuManager::AppListener> menu_event_listeners_;
};

}  // namespace corvel
