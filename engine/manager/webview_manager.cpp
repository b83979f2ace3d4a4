/*
 * Keeps the table of extra URI schemes behind its own mutex, apart from the registry's, and counts
 * its changes.
 */
#include "engine/manager/webview_manager.h"

namespace corvel {

void WebviewManager::register_uri_scheme_protocol(const std::string& scheme, SchemeHandler handler) {
  std::lock_guard lock(schemes_mutex_);
  uri_scheme_protocols_.insert_or_assign(scheme, std::move(handler));
  // Counted while the lock is still held, after the table has changed.
  schemes_generation_.fetch_add(1, std::memory_order_acq_rel);
}

std::map<std::string, SchemeHandler> WebviewManager::uri_scheme_protocols() const {
  std::lock_guard lock(schemes_mutex_);
  // A copy, so callers can walk it and move handlers out without the lock.
  return {uri_scheme_protocols_.begin(), uri_scheme_protocols_.end()};
}

bool WebviewManager::has_uri_scheme_protocol(std::string_view scheme) const {
  std::lock_guard lock(schemes_mutex_);
  return uri_scheme_protocols_.find(scheme) != uri_scheme_protocols_.end();
}

}  // namespace corvel
