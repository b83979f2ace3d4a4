#include "engine/manager/webview_manager.h"

namespace corvel {

std::optional<Webview> WebviewManager::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, Webview> WebviewManager::all() const {
  std::lock_guard lock(mutex_);
  return webviews_;
}

bool WebviewManager::contains(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return webviews_.count(label) > 0;
}

void WebviewManager::insert(const Webview& webview) {
  std::lock_guard lock(mutex_);
  webviews_.insert_or_assign(webview.label(), webview);
}

std::optional<Webview> WebviewManager::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  Webview removed = it->second;
  webviews_.erase(it);
  return removed;
}

void WebviewManager::with_webviews(const std::function<void(const std::map<std::string, Webview>&)>& fn) const {
  std::lock_guard lock(mutex_);
  fn(webviews_);
}

}  // namespace corvel
