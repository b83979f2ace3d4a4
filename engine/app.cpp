/*
 * Collects an application's hooks in a Builder, turns them into an App and drives that App from
 * the runtime's event loop. build() moves the hooks into the managers, settles the single-instance
 * question, and only then creates the runtime and adds the plugins. The configured windows are not
 * made there but when the loop reports Ready. From then on, runtime events are translated to the
 * public event type and passed to menus, plugins and the application's callback. Since build()
 * moves the Builder's members out, a Builder serves for one build.
 */
#include "engine/app.h"

#include <cstdlib>
#include <thread>

#include "engine/app_plugin.h"
#include "engine/env.h"
#include "engine/event/event_plugin.h"
#include "engine/image/image_plugin.h"
#include "engine/instance/launches.h"
#include "engine/instance/single_instance.h"
#include "engine/ipc/channel.h"
#include "engine/manager/window_builder.h"
#include "engine/menu/menu_plugin.h"
#include "engine/path/app_dirs.h"
#include "engine/path/path_plugin.h"
#include "engine/random.h"
#include "engine/resources/resources_plugin.h"
#include "engine/scripts/scripts.h"
#include "engine/webview/webview.h"
#include "engine/webview/webview_plugin.h"
#include "engine/window/window_plugin.h"
#include "engine/z85.h"
#include "runtime/webview/automation_info.h"
#include "runtime/fatal.h"
#include "runtime/desktop/program_identity.h"
#include "runtime/menu/menu.h"
#include "runtime/loop/user_event.h"

namespace corvel {
namespace {

// Z85 turns 4 bytes into 5 characters, so the key has 20. It takes input only in multiples of 4
// bytes, which the array size meets, so the result is dereferenced without a test. Changing the
// size must keep that multiple.
std::string make_invoke_key() {
  uint8_t bytes[16];
  if (auto filled = random::fill(bytes); !filled) {
    fatal("failed to generate the invoke key: " + filled.error().to_string());
  }
  return *z85::encode(bytes);
}

// Each branch handles one alternative of the runtime's variant. A new alternative needs its own
// branch, as the lambda has no fallback return.
RunEvent to_run_event(RuntimeRunEvent event) {
  return std::visit(
      [](auto&& e) -> RunEvent {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, runtime_event::Exit>) return {run_event::Exit{}};
        if constexpr (std::is_same_v<E, runtime_event::ExitRequested>) {
          return {run_event::ExitRequested{e.code, e.reply}};
        }
        if constexpr (std::is_same_v<E, runtime_event::WindowEvent>) {
          return {run_event::WindowEvent{std::move(e.label), std::move(e.event)}};
        }
        if constexpr (std::is_same_v<E, runtime_event::WebviewEvent>) {
          return {run_event::WebviewEvent{std::move(e.label), std::move(e.event)}};
        }
        if constexpr (std::is_same_v<E, runtime_event::Ready>) return {run_event::Ready{}};
        if constexpr (std::is_same_v<E, runtime_event::Resumed>) return {run_event::Resumed{}};
        if constexpr (std::is_same_v<E, runtime_event::MainEventsCleared>) return {run_event::MainEventsCleared{}};
        if constexpr (std::is_same_v<E, runtime_event::UserEvent>) {
          // A user message carries a menu item's id, as posted by install_menu_handlers, so it
          // comes out as a menu event.
          return {run_event::MenuEvent{std::move(e.message.menu_item_id)}};
        }
      },
      std::move(event));
}

// Every menu activation travels through the loop as a user message; a failed post is dropped.
void install_menu_handlers(const AppHandle& app) {
  // The activation handler holds the runtime handle by shared pointer, which keeps that handle
  // alive as long as the handler is installed.
  std::shared_ptr<RuntimeHandle> runtime = app.runtime();
  set_menu_activation_handler([runtime](const std::string& id) {
    (void)post_user_event(*runtime, EventLoopMessage{id});
  });
  set_menu_quit_handler([app] { app.exit(0); });
}

// The window opened first from the configuration: the one later launches present and links go to.
std::optional<std::string> main_window_label(const Config& config) {
  for (const WindowConfig& window : config.app.windows) {
    if (window.create) return window.label;
  }
  return std::nullopt;
}

// Where the main window keeps its data: its own directory when configured, else the
// application-local data directory.
EngineResult<std::filesystem::path> main_data_directory(const AppManager& manager) {
  for (const WindowConfig& window : manager.config().app.windows) {
    // Only the first window with create set is considered. If it has no data_directory, the loop
    // stops and the default applies, even when a later window configures one.
    if (window.create && window.data_directory) return *window.data_directory;
    if (window.create) break;
  }
  return app_dirs::app_local_data_dir({manager.config(), Env::from_process(), manager.package_info().crate_name});
}

}  // namespace

// ---- App -----------------------------------------------------------------------------------

App::App(std::unique_ptr<Runtime> runtime, SetupHook setup, AppHandle handle)
    : runtime_(std::move(runtime)), setup_(std::move(setup)), handle_(std::move(handle)) {}

// Can be called once, since it moves the runtime out of the App. The loop's callback captures
// this, so the App has to stay alive while the loop runs. The main thread is set again here
// because run() may be called on another thread than build().
void App::run(RunHandler callback) {
  handle_.set_main_thread(std::this_thread::get_id());
  install_menu_handlers(handle_);
  std::unique_ptr<Runtime> runtime = std::move(runtime_);
  runtime->run([this, callback = std::move(callback)](RuntimeRunEvent event) {
    on_runtime_event(std::move(event), callback);
  });
  std::abort();  // the runtime's loop ends the process itself
}

void App::on_runtime_event(RuntimeRunEvent event, const RunHandler& callback) {
  // Has to come before the event is moved from on the next line. Windows and the setup hook are
  // therefore done when plugins and the callback see Ready.
  if (std::holds_alternative<runtime_event::Ready>(event)) on_ready();
  RunEvent run_event = to_run_event(std::move(event));
  if (auto* window_event = run_event.get<run_event::WindowEvent>()) {
    if (std::holds_alternative<window_event::Destroyed>(window_event->event)) {
      // The manager hears of a destroyed window before the plugins and the callback do.
      handle_.manager()->on_window_close(window_event->label);
    }
  }
  dispatch(run_event, callback);
  // Cleanup follows the dispatch, so that Exit handlers run before it.
  if (run_event.get<run_event::Exit>()) handle_.cleanup_before_exit();
}

// The order is configured windows, assets, setup hook, then launches. A window that cannot be
// created or a setup hook that returns an error ends the program.
void App::on_ready() {
  setup_has_run_ = true;
  const auto& manager = handle_.manager();
  for (const WindowConfig& config : manager->config().app.windows) {
    if (!config.create) continue;
    auto created = WindowBuilder::from_config(handle_, config).with_webview(WebviewBuilder::from_config(config));
    if (!created) fatal("Failed to setup app: " + created.error().to_string());
  }
  manager->assets().setup(&handle_);
  // The hook is moved to a local and the member reset, so it runs at most once and what it
  // captured is released at the end of this block. The reset is explicit because a moved-from
  // std::function may still hold something.
  if (SetupHook setup = std::move(setup_)) {
    setup_ = nullptr;
    if (auto result = setup(*this); !result) {
      fatal("Failed to setup app: " + Error(Error::Kind::Setup, {result.error()}).to_string());
    }
  }
  // launches_ is null unless single_instance() or on_open_url() was used. It is told last, after
  // setup has succeeded.
  if (launches_) launches_->on_ready(handle_, main_window_label(manager->config()), launch_of_this_process());
}

// Menu listeners come first, then plugins, then the application's callback, which may be empty.
void App::dispatch(const RunEvent& event, const RunHandler& callback) {
  const auto& manager = handle_.manager();
  if (auto* menu = event.get<run_event::MenuEvent>()) manager->menus().dispatch(handle_, *menu);
  manager->plugins().on_event(handle_, event);
  if (callback) callback(handle_, event);
}

// ---- Builder -------------------------------------------------------------------------------

Builder::Builder()
    : invoke_key_(make_invoke_key()),
      invoke_initialization_script_(scripts::invoke_initialization_script(invoke_key_)),
      setup_([](App&) -> Result<void, std::string> { return {}; }) {}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
// A second call replaces the handler, as with the other setters that assign. Plugins and the
// window, webview and menu listeners are appended instead and keep the order of the calls.
Builder& Builder::invoke_handler(WebviewManager::InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}
Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
// Registering a scheme again replaces its earlier handler.
Builder& Builder::register_uri_scheme_protocol(std::string scheme, SchemeHandler handler) {
  uri_scheme_protocols_[std::move(scheme)] = std::move(handler);
  return *this;
}
Builder& Builder::on_page_load(WebviewManager::PageLoadHandler handler) {
  on_page_load_ = std::move(handler);
  return *this;
}
Builder& Builder::on_load_failed(LoadFailedHandler handler) {
  on_load_failed_ = std::move(handler);
  return *this;
}
Builder& Builder::on_web_process_terminated(WebProcessTerminatedHandler handler) {
  on_web_process_terminated_ = std::move(handler);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHook listener) {
  window_event_listeners_.push_back(std::move(listener));
  return *this;
}
Builder& Builder::on_webview_event(WebviewEventHook listener) {
  webview_event_listeners_.push_back(std::move(listener));
  return *this;
}
Builder& Builder::on_menu_event(MenuManager::AppListener listener) {
  menu_event_listeners_.push_back(std::move(listener));
  return *this;
}
Builder& Builder::channel_interceptor(WebviewManager::ChannelInterceptor interceptor) {
  channel_interceptor_ = std::move(interceptor);
  return *this;
}

Builder& Builder::single_instance(LaunchHook on_launch, bool present_main_window) {
  single_instance_ = true;
  on_launch_ = std::move(on_launch);
  present_on_launch_ = present_main_window;
  return *this;
}

// Used without single_instance(), this still gets the App a Launches object, but makes no claim to
// be the only instance.
Builder& Builder::on_open_url(OpenUrlHook hook) {
  on_open_url_ = std::move(hook);
  return *this;
}

// Before the runtime exists: a launch that hands over to a running instance ends here, without
// opening the display.
std::shared_ptr<Launches> Builder::make_launches(AppManager& manager) {
  if (!single_instance_ && !on_open_url_) return nullptr;
  // present_on_launch_ has effect only together with single_instance_.
  auto launches = std::make_shared<Launches>(Launches::Hooks{std::move(on_launch_), std::move(on_open_url_),
                                                             single_instance_ && present_on_launch_});
  WebviewManager& webviews = manager.webviews();
  // Wraps the application's page-load handler: the capture moves the old one out before the new
  // one is assigned, and the old one is called first. build() must therefore have set on_page_load
  // already, or its assignment would overwrite this wrapper.
  webviews.on_page_load = [launches, own = std::move(webviews.on_page_load)](const Webview& webview,
                                                                             const PageLoadPayload& payload) {
    if (own) own(webview, payload);
    launches->on_page_load(webview.label(), payload.event);
  };
  if (single_instance_) {
    auto directory = main_data_directory(manager);
    if (!directory) fatal("cannot start as the only instance: no data directory: " + directory.error().to_string());
    // The callback shares ownership of launches, so the object lives on for later launches
    // independently of the App.
    claim_single_instance(manager.config().identifier, *directory, [launches](Launch launch) {
      launches->on_launch(std::move(launch));
    });
  }
  return launches;
}

Builder& Builder::navigation_policy(NavigationPolicy policy) {
  // A policy that decides nothing leaves every request to the defaults.
  if (policy.decide) navigation_policy_ = std::move(policy);
  return *this;
}

Builder& Builder::negotiate_origins(NegotiateOrigins origins) {
  negotiate_origins_ = std::move(origins);
  return *this;
}

// Merges member by member: an empty function leaves the current one in place, so two calls can
// each supply a part of the policy.
Builder& Builder::permission_policy(PermissionPolicy policy) {
  if (policy.decide) permission_policy_.decide = std::move(policy.decide);
  if (policy.state) permission_policy_.state = std::move(policy.state);
  if (policy.kept_notification_decisions)
    permission_policy_.kept_notification_decisions = std::move(policy.kept_notification_decisions);
  return *this;
}

// Everything that concerns the managers is set before the runtime is created. Failures of the
// runtime or a plugin are returned to the caller, while those in make_launches end the program.
EngineResult<std::unique_ptr<App>> Builder::build(Context context) {
  auto manager = std::make_shared<AppManager>(std::move(context));
  WebviewManager& webviews = manager->webviews();
  webviews.invoke_handler = std::move(invoke_handler_);
  webviews.on_page_load = std::move(on_page_load_);
  webviews.on_load_failed = std::move(on_load_failed_);
  webviews.on_web_process_terminated = std::move(on_web_process_terminated_);
  webviews.channel_interceptor = std::move(channel_interceptor_);
  webviews.navigation_policy = std::move(navigation_policy_);
  webviews.permission_policy = std::move(permission_policy_);
  for (auto& [scheme, handler] : uri_scheme_protocols_) webviews.register_uri_scheme_protocol(scheme, std::move(handler));
  webviews.event_listeners = std::move(webview_event_listeners_);
  // Copied from the same key that the initialisation script was made with; the two have to stay in
  // step.
  webviews.invoke_key = invoke_key_;
  webviews.invoke_initialization_script = std::move(invoke_initialization_script_);
  manager->windows().event_listeners = std::move(window_event_listeners_);
  for (auto& listener : menu_event_listeners_) manager->menus().add_app_listener(std::move(listener));
  for (auto& plugin : plugins_) manager->plugins().register_plugin(std::move(plugin));
  // The application's state goes in before the plugins are initialised below.
  for (auto& put : state_) put(manager->state());
  // After on_page_load is set, because this wraps it, and before Runtime::create.
  std::shared_ptr<Launches> launches = make_launches(*manager);

  // Before the first web view starts the web engine's network process, which inherits it.
  std::vector<std::string> addresses;
  // Only external addresses are collected, and window.create is not consulted, so a window that is
  // not opened at start contributes its address too.
  for (const WindowConfig& window : manager->config().app.windows) {
    if (window.url.kind == WebviewUrl::Kind::External) addresses.push_back(window.url.value);
  }
  offer_negotiate_to(negotiate_origins_, addresses);

  std::optional<std::string> app_id;
  if (manager->config().app.enable_gtk_app_id) app_id = manager->config().identifier;
  auto runtime = Runtime::create(app_id);
  if (!runtime) return fail(Error(std::move(runtime).error()));
  // The package name stands in when no product name is configured.
  set_program_identity(manager->config().identifier,
                       manager->config().product_name.value_or(manager->package_info().name));
  // What a WebDriver session reports as the browser's name and version.
  set_automation_application_info(manager->package_info().name, manager->package_info().version.to_string());

  AppHandle handle((*runtime)->handle(), manager);
  // Set already here for the plugin work below, which comes before run().
  handle.set_main_thread(std::this_thread::get_id());
  auto app = std::make_unique<App>(std::move(runtime).value(), std::move(setup_), handle);
  app->launches_ = std::move(launches);

  // The core command sets, in the order their initialisation scripts and hooks run.
  for (auto make : {path_plugin, event_plugin, window_plugin, webview_plugin, app_plugin, resources_plugin, image_plugin,
                    menu_plugin}) {
    // The application's own plugins were registered with the manager above, before these. The
    // first one that cannot be added ends the build, and the runtime and the App are destroyed on
    // return.
    if (auto added = handle.plugin(make()); !added) return fail(std::move(added).error());
  }
  handle.manage(Env::from_process());
  handle.manage(Scopes{});
  // In place before the channel plugin is added on the next line.
  handle.manage(ChannelDataIpcQueue{});
  if (auto added = handle.plugin(channel_plugin()); !added) return fail(std::move(added).error());
  // Comes last, when the core and application plugins are registered and the managed state is
  // there to be looked up. The plugins' section of the configuration goes with it.
  if (auto initialized = manager->plugins().initialize_all(handle, manager->config().plugins); !initialized) {
    return fail(std::move(initialized).error());
  }
  return app;
}

// Returns only when build() fails. After a successful build App::run takes over, and it ends the
// process instead of returning.
EngineResult<void> Builder::run(Context context, RunHandler callback) {
  auto app = build(std::move(context));
  if (!app) return fail(std::move(app).error());
  (*app)->run(std::move(callback));
}

}  // namespace corvel
