/*
 * Wires the application's load-failure callback into a pending webview and looks the webview up by
 * label again at each failure.
 */
#include "engine/webview/load_failure_handler.h"

#include "engine/app_manager.h"

namespace corvel {

void install_load_failed_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending) {
  if (!manager->webviews().on_load_failed) return;
  // A weak reference, so the stored handler does not keep the manager alive.
  std::weak_ptr<AppManager> weak = manager;
  std::string label = pending.label;
  pending.load_failed_handler = [weak, label](const LoadFailure& failure) -> std::optional<std::string> {
    auto m = weak.lock();
    if (!m) return std::nullopt;
    auto webview = m->webviews().get(label);
    if (!webview) return std::nullopt;
    return m->webviews().on_load_failed(*webview, failure);
  };
}

}  // namespace corvel
