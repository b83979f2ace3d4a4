/*
 * Takes over the parts of a Context and keeps the window and webview registries in step with the
 * native objects. Closing a window also closes the webviews that belong to it, and each closed
 * webview takes its listeners and queued channel data with it.
 */
#include "engine/app_manager.h"

#include <atomic>

#include "engine/ipc/channel.h"
#include "engine/menu/window_menu.h"

namespace corvel {

namespace {
// Relaxed ordering is enough, because the counter only has to hand out distinct numbers and
// publishes no other data.
std::atomic<uint64_t> next_serial{1};
}  // namespace

AppManager::AppManager(Context context)
    : serial_(next_serial.fetch_add(1, std::memory_order_relaxed)),
      config_(std::move(context.config)),
      assets_(std::move(context.assets)),
      package_info_(std::move(context.package_info)),
      pattern_(std::move(context.pattern)),
      global_script_sources_(std::move(context.global_script_sources)),
      authority_(std::move(context.runtime_authority)) {
  windows_.default_icon = std::move(context.default_window_icon);
}

EngineResult<Asset> AppManager::get_asset(std::string path) const {
  const SecurityConfig& security = config_.app.security;
  return corvel::get_asset(*assets_, security.csp, security.dangerous_disable_asset_csp_modification,
                           std::move(path));
}

void AppManager::on_webview_close(const std::string& label) {
  // A label that is already gone ends the call here, so closing twice does nothing more.
  if (!webviews_.remove(label)) return;
  listeners_.remove_webview(label);
  state_.get<ChannelDataIpcQueue>()->remove_webview(label);
}

void AppManager::on_window_close(const std::string& label) {
  // The removed window is kept, since its handle is still needed to forget its menu.
  std::optional<Window> window = windows_.remove(label);
  if (!window) return;
  forget_window_menu(window->app_handle(), *window);
  for (auto& [webview_label, webview] : webviews_.all()) {
    if (webview.window_label() == label) on_webview_close(webview_label);
  }
}

}  // namespace corvel
