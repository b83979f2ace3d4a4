#include "runtime/webview/web_context_store.h"

#include <cstdlib>
#include <cstring>

namespace corvel {
namespace {

WebKitWebContext* new_context(const WebContextStore::Key& key) {
  if (!key) return webkit_web_context_new();
  std::string dir = key->string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", dir.c_str(), "base-cache-directory", dir.c_str(), nullptr);
  // Cookies are kept only in memory unless given a file: a sign-in must survive a restart.
  std::string cookies = (*key / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return context;
}

}  // namespace

bool automation_requested_by_environment() {
  const char* value = std::getenv("CORVEL_WEBVIEW_AUTOMATION");
  return value && std::strcmp(value, "true") == 0;
}

WebContextStore::Acquired WebContextStore::acquire(const Key& key, const std::string& label,
                                                   bool automation_requested, const OnCreated& on_created) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(key);
  if (found != records_.end()) {
    found->second.labels.insert(label);
    return {found->second.context, found->second.automation};
  }
  Record record;
  record.context = new_context(key);
  record.automation = automation_requested && records_.empty();
  if (record.automation) webkit_web_context_set_automation_allowed(record.context, TRUE);
  record.labels.insert(label);
  if (on_created) on_created(record.context, record.automation);
  Acquired acquired{record.context, record.automation};
  records_.emplace(key, std::move(record));
  return acquired;
}

bool WebContextStore::claim_scheme(const Key& key, const std::string& scheme) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(key);
  if (found == records_.end()) return false;
  return found->second.schemes.insert(scheme).second;
}

void WebContextStore::release(const Key& key, const std::string& label) {
  std::lock_guard lock(mutex_);
  auto found = records_.find(key);
  if (found != records_.end()) found->second.labels.erase(label);
}

}  // namespace corvel
