#pragma once
// The shared core of one application: configuration, assets, access control, plugins, state,
// window and webview registries, event listeners and resources. Lives until the process ends.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/config/context.h"
#include "engine/config/get_asset.h"
#include "engine/event/listeners.h"
#include "engine/ipc/authority.h"
#include "engine/manager/menu_manager.h"
#include "engine/manager/webview_manager.h"
#include "engine/manager/window_manager.h"
#include "engine/plugin.h"
#include "engine/resources/resource_table.h"
#include "engine/state.h"

namespace corvel {

class AppManager {
 public:
  explicit AppManager(Context context);

  // Unique within the process, never reused (addresses are, once an application is gone).
  uint64_t serial() const { return serial_; }
  const Config& config() const { return config_; }
  const Assets& assets() const { return *assets_; }
  const PackageInfo& package_info() const { return package_info_; }
  const Pattern& pattern() const { return pattern_; }
  const std::optional<std::vector<std::string>>& global_script_sources() const { return global_script_sources_; }

  // The authority is read under its lock for one decision at a time.
  template <class F>
  auto with_authority(F&& fn) const {
    std::lock_guard lock(authority_mutex_);
    return fn(authority_);
  }

  PluginStore& plugins() { return plugins_; }
  StateManager& state() { return state_; }
  WindowManager& windows() { return windows_; }
  WebviewManager& webviews() { return webviews_; }
  const WindowManager& windows() const { return windows_; }
  const WebviewManager& webviews() const { return webviews_; }
  Listeners& listeners() { return listeners_; }
  MenuManager& menus() { return menus_; }
  ResourceTable& resources() { return resources_; }

  // The asset behind a request path, with its fallbacks and security policy applied.
  EngineResult<Asset> get_asset(std::string path) const;

  // Registry, listener and channel-data clean-up when a native window or webview is gone.
  void on_window_close(const std::string& label);
  void on_webview_close(const std::string& label);

 private:
  uint64_t serial_;
  Config config_;
  std::shared_ptr<const Assets> assets_;
  PackageInfo package_info_;
  Pattern pattern_;
  std::optional<std::vector<std::string>> global_script_sources_;
  mutable std::mutex authority_mutex_;
  RuntimeAuthority authority_;
  PluginStore plugins_;
  StateManager state_;
  WindowManager windows_;
  WebviewManager webviews_;
  Listeners listeners_;
  MenuManager menus_;
  ResourceTable resources_;
  // Nothing in this program asks for a restart at exit; the flag stays false.
  [[maybe_unused]] bool restart_on_exit_ = false;
};

}  // namespace corvel
