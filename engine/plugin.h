#pragma once
// Everything a page can call lives in a plugin. The engine's own command sets are hook-table
// plugins built with `PluginBuilder`; the store keeps them in registration order.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app_handle.h"
#include "engine/error.h"
#include "runtime/scheme/http.h"
#include "runtime/pending.h"

namespace corvel {

class Window;
class Webview;
struct Invoke;
struct RunEvent;

/// What a page-load hook is told.
struct PageLoadPayload {
  std::string url;  ///<  the page's address
  PageLoadEvent event;  ///<  started or finished
};

/// A plugin's own failure, shown by its text.
using PluginResult = Result<void, std::string>;

/// A plugin: commands that pages call as "plugin:NAME|command", and hooks into the application's life.
class Plugin {
 public:
  virtual ~Plugin() = default;
  /// The name pages address it by.
  virtual const std::string& name() const = 0;
  /// Run once when it is registered, with its section of the configuration's plugin settings.
  virtual PluginResult initialize(const AppHandle& app, const nlohmann::json& config) = 0;
  /// A script run in every page before its own, in the main frame.
  virtual std::optional<std::string> initialization_script() const { return std::nullopt; }
  /// The same with the frames it runs in; by default initialization_script() in the main frame.
  virtual std::optional<InitializationScript> initialization_script_2() const {
    auto script = initialization_script();
    if (!script) return std::nullopt;
    return InitializationScript{std::move(*script), true};
  }
  /// Told of every new window, on the main thread.
  virtual void window_created(const Window& window) {}
  /// Told of every new webview, on the main thread.
  virtual void webview_created(const Webview& webview) {}
  /// Asked for every navigation of every webview; false denies it.
  virtual bool on_navigation(const Webview& webview, const std::string& url) { return true; }
  /// Told when any page starts and finishes loading.
  virtual void on_page_load(const Webview& webview, const PageLoadPayload& payload) {}
  /// Told of every run-loop event.
  virtual void on_event(const AppHandle& app, const RunEvent& event) {}
  /// Answers whether the plugin recognised the command.
  virtual bool extend_api(Invoke invoke);
};

/// What a setup hook is given besides the handle.
struct PluginApi {
  AppHandle app;  ///<  the application
  std::string name;  ///<  the plugin's name
  std::shared_ptr<const nlohmann::json> raw_config;  ///<  its section of the configuration's plugin settings (null when none)
};

/// A plugin made of hooks, built by PluginBuilder; the engine's own command sets are such plugins.
class CorvelPlugin final : public Plugin {
 public:
  /// Answers an invoke of one of its commands; false when it has no such command.
  using InvokeHandler = std::function<bool(Invoke)>;
  /// Run when the plugin is initialised.
  using SetupHook = std::function<PluginResult(const AppHandle&, const PluginApi&)>;
  /// See Plugin::on_navigation().
  using NavigationHook = std::function<bool(const Webview&, const std::string&)>;
  /// See Plugin::on_page_load().
  using PageLoadHook = std::function<void(const Webview&, const PageLoadPayload&)>;
  /// See Plugin::window_created().
  using WindowReadyHook = std::function<void(const Window&)>;
  /// See Plugin::webview_created().
  using WebviewReadyHook = std::function<void(const Webview&)>;
  /// See Plugin::on_event().
  using EventHook = std::function<void(const AppHandle&, const RunEvent&)>;
  /// Run once when the plugin is dropped, at exit.
  using DropHook = std::function<void(const AppHandle&)>;

  ~CorvelPlugin() override;

  const std::string& name() const override { return name_; }
  PluginResult initialize(const AppHandle& app, const nlohmann::json& config) override;
  std::optional<InitializationScript> initialization_script_2() const override { return js_init_script_; }
  void window_created(const Window& window) override;
  void webview_created(const Webview& webview) override;
  bool on_navigation(const Webview& webview, const std::string& url) override;
  void on_page_load(const Webview& webview, const PageLoadPayload& payload) override;
  void on_event(const AppHandle& app, const RunEvent& event) override;
  bool extend_api(Invoke invoke) override;

  /// The URI schemes it serves in every webview.
  const std::map<std::string, SchemeHandler>& uri_scheme_handlers() const { return uri_scheme_handlers_; }

 private:
  friend class PluginBuilder;
  std::string name_;
  std::optional<AppHandle> app_;
  InvokeHandler invoke_handler_;
  SetupHook setup_;
  std::optional<InitializationScript> js_init_script_;
  NavigationHook on_navigation_;
  PageLoadHook on_page_load_;
  WindowReadyHook on_window_ready_;
  WebviewReadyHook on_webview_ready_;
  EventHook on_event_;
  DropHook on_drop_;
  std::map<std::string, SchemeHandler> uri_scheme_handlers_;
  bool takes_config_ = false;
};

/// Builds a CorvelPlugin from hooks: `PluginBuilder("notes").invoke_handler(...).build()`.
class PluginBuilder {
 public:
  /// A plugin of this name with no hooks.
  explicit PluginBuilder(std::string name);
  /// Its commands.
  PluginBuilder& invoke_handler(CorvelPlugin::InvokeHandler handler);
  /// Run when it is initialised.
  PluginBuilder& setup(CorvelPlugin::SetupHook hook);
  /// The setup hook reads `plugins.<name>` of the configuration (`PluginApi::raw_config`); without
  /// this, anything there but null fails the start.
  PluginBuilder& takes_config();
  /// A script run in every page before its own, in the main frame only unless told.
  PluginBuilder& js_init_script(std::string script, bool for_main_frame_only = true);
  /// Asked for every navigation; false denies it.
  PluginBuilder& on_navigation(CorvelPlugin::NavigationHook hook);
  /// Told when pages load.
  PluginBuilder& on_page_load(CorvelPlugin::PageLoadHook hook);
  /// Told of every new window.
  PluginBuilder& on_window_ready(CorvelPlugin::WindowReadyHook hook);
  /// Told of every new webview.
  PluginBuilder& on_webview_ready(CorvelPlugin::WebviewReadyHook hook);
  /// Told of every run-loop event.
  PluginBuilder& on_event(CorvelPlugin::EventHook hook);
  /// Run once when the plugin is dropped.
  PluginBuilder& on_drop(CorvelPlugin::DropHook hook);
  /// Serves a URI scheme in every webview.
  PluginBuilder& register_uri_scheme_protocol(std::string scheme, SchemeHandler handler);

  /// Fails with `ReservedName` for "core" and "corvel".
  Result<std::unique_ptr<CorvelPlugin>, std::string> try_build();
  /// `try_build` whose failure is fatal ("valid plugin").
  std::unique_ptr<CorvelPlugin> build();

 private:
  std::unique_ptr<CorvelPlugin> plugin_;
};

/// Plugins in registration order. Hooks and command handlers run while the store is held; they may
/// reach the store again on the same thread (a hook that creates a window runs the window hooks),
/// and a plugin registered meanwhile joins once the outermost hold ends, so no walk over the
/// plugins sees the list change under it.
class PluginStore {
 public:
  /// Drops every plugin of the same name, then appends; answers whether one was replaced.
  bool register_plugin(std::unique_ptr<Plugin> plugin);
  /// The plugins' names, in order.
  std::vector<std::string> names() const;

  /// Every operation below runs under the store's lock.
  EngineResult<void> initialize_all(const AppHandle& app, const std::map<std::string, nlohmann::json>& config);
  /// Gives the call to the first plugin of the name; "plugin {} not found" otherwise (handled).
  bool extend_api(const std::string& plugin_name, Invoke invoke);
  /// Every plugin's page script, in order.
  std::vector<InitializationScript> initialization_scripts() const;
  /// Tells every plugin of a new window.
  void window_created(const Window& window);
  /// Tells every plugin of a new webview.
  void webview_created(const Webview& webview);
  /// Asks the plugins in order; the first denial wins.
  bool on_navigation(const Webview& webview, const std::string& url);
  /// Tells every plugin of a page load.
  void on_page_load(const Webview& webview, const PageLoadPayload& payload);
  /// Tells every plugin of a run-loop event.
  void on_event(const AppHandle& app, const RunEvent& event);

  /// Drops every plugin, running each drop hook once, outside the lock. At exit: a plugin holds
  /// the application handle, which holds the manager that owns this store, so nothing else would
  /// ever free them.
  void drop_all();

  /// Initialises and registers under one hold of the lock (AppHandle::plugin).
  EngineResult<void> initialize_and_register(std::unique_ptr<Plugin> plugin, const AppHandle& app,
                                             const std::map<std::string, nlohmann::json>& config);

 private:
  EngineResult<void> initialize_locked(Plugin& plugin, const AppHandle& app,
                                       const std::map<std::string, nlohmann::json>& config) const;
  /// Drops the plugins of the same name and appends; gives the dropped ones back to be destroyed
  /// once the lock is released.
  std::vector<std::unique_ptr<Plugin>> register_locked(std::unique_ptr<Plugin> plugin);
  /// Registers now, or after the outermost hold when the store is being walked.
  std::vector<std::unique_ptr<Plugin>> register_or_defer(std::unique_ptr<Plugin> plugin);
  class Hold;
  mutable std::recursive_mutex mutex_;
  mutable int depth_ = 0;  ///< holds on the holding thread
  std::vector<std::unique_ptr<Plugin>> deferred_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

}  // namespace corvel
