/*
 * Runs plugins from building to destruction: PluginBuilder fills a CorvelPlugin with hooks, and
 * PluginStore initializes the plugins it holds and passes events, navigations and invokes on to
 * them. Hooks run while the store's recursive lock is held, so a hook may call the store again on
 * the same thread. The list must not change while an outer call walks it; plugins registered from
 * inside a hook therefore wait in deferred_ until the outermost Hold ends. Replaced plugins are
 * destroyed after unlocking.
 */
#include "engine/plugin.h"

#include "engine/app_manager.h"
#include "engine/ipc/invoke.h"
#include "engine/run_event.h"
#include "runtime/fatal.h"

namespace corvel {

// ---- CorvelPlugin --------------------------------------------------------------------------

CorvelPlugin::~CorvelPlugin() {
  // app_ is set by initialize, so a plugin that was built but never initialized goes without its
  // drop hook.
  if (on_drop_ && app_) on_drop_(*app_);
}

PluginResult CorvelPlugin::initialize(const AppHandle& app, const nlohmann::json& config) {
  // Stored before setup runs: a plugin whose setup fails still gets its drop hook.
  app_ = app;
  if (setup_) {
    // Moved out so that setup runs at most once. A second initialize skips both the hook and the
    // configuration check and goes straight to the schemes.
    SetupHook setup = std::move(setup_);
    setup_ = nullptr;
    // The engine's core plugins take no configuration: anything but null is refused.
    if (!config.is_null() && !takes_config_) {
      return fail("Error deserializing 'plugins." + name_ + "' within your Corvel configuration: invalid type: " +
                  std::string(config.type_name()) + ", expected unit");
    }
    PluginApi api{app, name_, std::make_shared<const nlohmann::json>(config)};
    if (auto result = setup(app, api); !result) return result;
  }
  // Reached only when setup succeeded or there was none, so a failed plugin registers no schemes.
  for (const auto& [scheme, handler] : uri_scheme_handlers_) {
    app.manager()->webviews().register_uri_scheme_protocol(scheme, handler);
  }
  return {};
}

void CorvelPlugin::window_created(const Window& window) {
  if (on_window_ready_) on_window_ready_(window);
}
void CorvelPlugin::webview_created(const Webview& webview) {
  if (on_webview_ready_) on_webview_ready_(webview);
}
// Without a hook the navigation is allowed; extend_api, in contrast, answers false without a
// handler.
bool CorvelPlugin::on_navigation(const Webview& webview, const std::string& url) {
  return on_navigation_ ? on_navigation_(webview, url) : true;
}
void CorvelPlugin::on_page_load(const Webview& webview, const PageLoadPayload& payload) {
  if (on_page_load_) on_page_load_(webview, payload);
}
void CorvelPlugin::on_event(const AppHandle& app, const RunEvent& event) {
  if (on_event_) on_event_(app, event);
}
bool CorvelPlugin::extend_api(Invoke invoke) { return invoke_handler_ ? invoke_handler_(std::move(invoke)) : false; }

// ---- PluginBuilder -------------------------------------------------------------------------

PluginBuilder::PluginBuilder(std::string name) : plugin_(new CorvelPlugin()) { plugin_->name_ = std::move(name); }

PluginBuilder& PluginBuilder::invoke_handler(CorvelPlugin::InvokeHandler handler) {
  plugin_->invoke_handler_ = std::move(handler);
  return *this;
}
PluginBuilder& PluginBuilder::setup(CorvelPlugin::SetupHook hook) {
  plugin_->setup_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::takes_config() {
  plugin_->takes_config_ = true;
  return *this;
}
PluginBuilder& PluginBuilder::js_init_script(std::string script, bool for_main_frame_only) {
  plugin_->js_init_script_ = InitializationScript{std::move(script), for_main_frame_only};
  return *this;
}
PluginBuilder& PluginBuilder::on_navigation(CorvelPlugin::NavigationHook hook) {
  plugin_->on_navigation_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_page_load(CorvelPlugin::PageLoadHook hook) {
  plugin_->on_page_load_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_window_ready(CorvelPlugin::WindowReadyHook hook) {
  plugin_->on_window_ready_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_webview_ready(CorvelPlugin::WebviewReadyHook hook) {
  plugin_->on_webview_ready_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_event(CorvelPlugin::EventHook hook) {
  plugin_->on_event_ = std::move(hook);
  return *this;
}
PluginBuilder& PluginBuilder::on_drop(CorvelPlugin::DropHook hook) {
  plugin_->on_drop_ = std::move(hook);
  return *this;
}
// Registering a scheme twice on one builder keeps the later handler.
PluginBuilder& PluginBuilder::register_uri_scheme_protocol(std::string scheme, SchemeHandler handler) {
  plugin_->uri_scheme_handlers_[std::move(scheme)] = std::move(handler);
  return *this;
}

// Success moves the plugin out, so a builder can be used for one build only. A reserved name
// leaves it in place.
Result<std::unique_ptr<CorvelPlugin>, std::string> PluginBuilder::try_build() {
  const std::string& name = plugin_->name_;
  if (name == "core" || name == "corvel") {
    return fail("plugin identifier `" + name + "` is reserved");
  }
  return std::move(plugin_);
}

// For names fixed in the code: a reserved one ends the program. Use try_build where the name may
// be refused.
std::unique_ptr<CorvelPlugin> PluginBuilder::build() {
  auto built = try_build();
  if (!built) fatal("valid plugin: ReservedName(" + built.error() + ")");
  return std::move(built).value();
}

// ---- PluginStore ---------------------------------------------------------------------------

// The store's lock for one operation. The outermost hold adds the plugins registered during it
// and destroys the ones they replace after unlocking, so their drop hooks may use the store.
class PluginStore::Hold {
 public:
  // The depth is raised only once the lock is held, so it counts the holds of one thread: 1 for an
  // outer call, 2 when a hook calls back into the store.
  explicit Hold(const PluginStore& store) : store_(const_cast<PluginStore&>(store)), lock_(store.mutex_) {
    ++store_.depth_;
  }
  ~Hold() {
    // Declared outside the block so that it outlives the unlock at the end; the replaced plugins
    // die when this body returns.
    std::vector<std::unique_ptr<Plugin>> dropped;
    if (--store_.depth_ == 0) {
      // First in, first out: if two deferred plugins share a name, the later one replaces the
      // earlier.
      while (!store_.deferred_.empty()) {
        auto next = std::move(store_.deferred_.front());
        store_.deferred_.erase(store_.deferred_.begin());
        for (auto& old : store_.register_locked(std::move(next))) dropped.push_back(std::move(old));
      }
    }
    lock_.unlock();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  // True when this hold is inside another one on the same thread.
  bool nested() const { return store_.depth_ > 1; }

 private:
  PluginStore& store_;
  std::unique_lock<std::recursive_mutex> lock_;
};

// Needs the lock, and no walk over plugins_ in progress. Removing the same name first keeps names
// unique, which extend_api relies on when it stops at the first match. A replacement goes to the
// end: A, B, C with a new A becomes B, C, A.
std::vector<std::unique_ptr<Plugin>> PluginStore::register_locked(std::unique_ptr<Plugin> plugin) {
  std::vector<std::unique_ptr<Plugin>> replaced;
  for (auto it = plugins_.begin(); it != plugins_.end();) {
    if ((*it)->name() == plugin->name()) {
      replaced.push_back(std::move(*it));
      it = plugins_.erase(it);
    } else {
      ++it;
    }
  }
  plugins_.push_back(std::move(plugin));
  return replaced;
}

std::vector<std::unique_ptr<Plugin>> PluginStore::register_or_defer(std::unique_ptr<Plugin> plugin) {
  // The caller's own Hold accounts for a depth of 1; anything above means that an outer store call
  // may be walking plugins_, and a push_back could invalidate its iterators.
  if (depth_ > 1) {
    deferred_.push_back(std::move(plugin));
    return {};
  }
  return register_locked(std::move(plugin));
}

// The result tells whether a plugin was replaced at once. A deferred registration returns false,
// as its replacement happens later, in the outermost Hold.
bool PluginStore::register_plugin(std::unique_ptr<Plugin> plugin) {
  std::vector<std::unique_ptr<Plugin>> replaced;
  {
    Hold hold(*this);
    replaced = register_or_defer(std::move(plugin));
  }
  return !replaced.empty();  // the replaced plugins are destroyed here, running their drop hooks
}

// The list is emptied under the lock and the plugins are destroyed outside it, so a drop hook that
// calls the store finds it already empty. Resetting them one by one fixes the order, which
// destroying the vector would not guarantee.
void PluginStore::drop_all() {
  std::vector<std::unique_ptr<Plugin>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = std::move(plugins_);
    plugins_.clear();
  }
  // In registration order, as they were set up.
  for (auto& plugin : dropped) plugin.reset();
}

std::vector<std::string> PluginStore::names() const {
  Hold hold(*this);
  std::vector<std::string> out;
  for (auto& p : plugins_) out.push_back(p->name());
  return out;
}

// A plugin without a configuration entry gets null, the one value accepted from plugins that take
// no configuration.
EngineResult<void> PluginStore::initialize_locked(Plugin& plugin, const AppHandle& app,
                                                  const std::map<std::string, nlohmann::json>& config) const {
  auto it = config.find(plugin.name());
  nlohmann::json value = it == config.end() ? nlohmann::json(nullptr) : it->second;
  auto result = plugin.initialize(app, value);
  if (!result) return fail(Error(Error::Kind::PluginInitialization, {plugin.name(), result.error()}));
  return {};
}

// Stops at the first failure; plugins before it stay initialized. A plugin that a setup hook adds
// through register_plugin is deferred, so this loop does not reach it, whereas
// initialize_and_register initializes its plugin right away.
EngineResult<void> PluginStore::initialize_all(const AppHandle& app,
                                               const std::map<std::string, nlohmann::json>& config) {
  Hold hold(*this);
  for (auto& plugin : plugins_) {
    if (auto result = initialize_locked(*plugin, app, config); !result) return result;
  }
  return {};
}

EngineResult<void> PluginStore::initialize_and_register(std::unique_ptr<Plugin> plugin, const AppHandle& app,
                                                        const std::map<std::string, nlohmann::json>& config) {
  std::vector<std::unique_ptr<Plugin>> replaced;
  {
    Hold hold(*this);
    // Initialized before it joins the list: on failure, a registered plugin of the same name stays
    // in place, and the new one is destroyed once the lock is released.
    if (auto result = initialize_locked(*plugin, app, config); !result) return result;
    replaced = register_or_defer(std::move(plugin));
  }
  return {};
}

// An unknown name is rejected here and still returns true, because the invoke has been answered.
// False can only come from the plugin itself.
bool PluginStore::extend_api(const std::string& plugin_name, Invoke invoke) {
  Hold hold(*this);
  for (auto& plugin : plugins_) {
    if (plugin->name() == plugin_name) return plugin->extend_api(std::move(invoke));
  }
  invoke.resolver.reject("plugin " + plugin_name + " not found");
  return true;
}

// Scripts come out in registration order; plugins without one are passed over.
std::vector<InitializationScript> PluginStore::initialization_scripts() const {
  Hold hold(*this);
  std::vector<InitializationScript> out;
  for (auto& plugin : plugins_) {
    if (auto script = plugin->initialization_script_2()) out.push_back(std::move(*script));
  }
  return out;
}

void PluginStore::window_created(const Window& window) {
  Hold hold(*this);
  for (auto& plugin : plugins_) plugin->window_created(window);
}

void PluginStore::webview_created(const Webview& webview) {
  Hold hold(*this);
  for (auto& plugin : plugins_) plugin->webview_created(webview);
}

// The first refusal decides, and the plugins after it are not asked.
bool PluginStore::on_navigation(const Webview& webview, const std::string& url) {
  Hold hold(*this);
  for (auto& plugin : plugins_) {
    if (!plugin->on_navigation(webview, url)) return false;
  }
  return true;
}

void PluginStore::on_page_load(const Webview& webview, const PageLoadPayload& payload) {
  Hold hold(*this);
  for (auto& plugin : plugins_) plugin->on_page_load(webview, payload);
}

void PluginStore::on_event(const AppHandle& app, const RunEvent& event) {
  Hold hold(*this);
  for (auto& plugin : plugins_) plugin->on_event(app, event);
}

}  // namespace corvel

namespace corvel {
// The default for plugins without commands: the invoke is not taken, and its resolver is left
// unanswered here.
bool Plugin::extend_api(Invoke) { return false; }
}  // namespace corvel
