/*
 * Gives any holder of a handle access to the running application by forwarding to the shared
 * AppManager and the runtime handle. Copies share both, along with one record of the main thread's
 * id, so a change made through one copy is seen by the others. Exit normally travels through the
 * loop, and clean-up then follows the Exit event in App.
 */
#include "engine/app_handle.h"

#include <cstdlib>
#include <mutex>

#include "engine/app_manager.h"
#include "engine/event/emit.h"
#include "engine/webview/webview.h"
#include "engine/window/window.h"
#include "runtime/log.h"

namespace corvel {

// Held through a shared_ptr so that handles stay copyable despite the mutex.
struct AppHandle::MainThread {
  std::mutex mutex;
  std::optional<std::thread::id> id;
};

AppHandle::AppHandle(std::shared_ptr<RuntimeHandle> runtime, std::shared_ptr<AppManager> manager)
    : runtime_(std::move(runtime)), manager_(std::move(manager)), main_thread_(std::make_shared<MainThread>()) {}

// After a successful post this returns at once and the caller keeps running. In the fallback,
// clean-up runs on the calling thread and no Exit event reaches plugins or the run callback.
void AppHandle::exit(int code) const {
  auto posted = runtime_->request_exit(code);
  if (posted) return;
  log::error("corvel::app", "failed to exit: " + posted.error().to_string());
  cleanup_before_exit();
  std::exit(code);
}

// Resource tables are emptied while the plugins are still registered; dropping the plugins has to
// stay last.
void AppHandle::cleanup_before_exit() const {
  manager_->resources().clear();
  for (auto& [label, window] : manager_->windows().all()) window.resources_table().clear();
  for (auto& [label, webview] : manager_->webviews().all()) webview.resources_table().clear();
  manager_->plugins().drop_all();
}

EngineResult<void> AppHandle::plugin(std::unique_ptr<Plugin> plugin) const {
  return manager_->plugins().initialize_and_register(std::move(plugin), *this, manager_->config().plugins);
}

StateManager& AppHandle::state_manager() const { return manager_->state(); }

std::optional<Window> AppHandle::get_window(const std::string& label) const { return manager_->windows().get(label); }
std::optional<Webview> AppHandle::get_webview(const std::string& label) const {
  return manager_->webviews().get(label);
}
std::map<std::string, Window> AppHandle::windows() const { return manager_->windows().all(); }
std::map<std::string, Webview> AppHandle::webviews() const { return manager_->webviews().all(); }

EngineResult<void> AppHandle::emit(const std::string& event, const nlohmann::json& payload) const {
  return corvel::emit(*manager_, event, payload);
}

EngineResult<void> AppHandle::emit_to(const EventTarget& target, const std::string& event,
                                      const nlohmann::json& payload) const {
  return corvel::emit_to(*manager_, target, event, payload);
}

const Config& AppHandle::config() const { return manager_->config(); }
const PackageInfo& AppHandle::package_info() const { return manager_->package_info(); }

void AppHandle::set_main_thread(std::thread::id id) const {
  std::lock_guard lock(main_thread_->mutex);
  main_thread_->id = id;
}

// Empty until set_main_thread has been called on some copy of the handle.
std::optional<std::thread::id> AppHandle::main_thread() const {
  std::lock_guard lock(main_thread_->mutex);
  return main_thread_->id;
}

}  // namespace corvel
