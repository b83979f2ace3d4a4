/*
 * Puts the application's answer to an ended web process on a pending webview.
 */
#include "engine/webview/web_process_handler.h"

#include "engine/app_manager.h"

namespace corvel {

void install_web_process_terminated_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending) {
  // Checked at install time: a webview prepared while no handler is set gets no callback, even if
  // the application sets one later.
  if (!manager->webviews().on_web_process_terminated) return;
  std::weak_ptr<AppManager> weak = manager;
  std::string label = pending.label;
  pending.web_process_terminated_handler = [weak,
                                            label](const WebProcessTermination& termination) -> std::optional<std::string> {
    auto m = weak.lock();
    if (!m) return std::nullopt;
    auto webview = m->webviews().get(label);
    if (!webview) return std::nullopt;
    return m->webviews().on_web_process_terminated(*webview, termination);
  };
}

}  // namespace corvel
