#include "runtime/webview/web_context_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace corvel {
namespace {

// The user's languages as the desktop names them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), most
// wanted first, in the web's form: "de_CH.UTF-8" is "de-ch". What Accept-Language sends and
// navigator.languages answers, to remote and embedded pages alike. The C and POSIX locales name no
// language, and WebKit's default there is "C", which is no language tag: they get American English,
// the language of the C locale's messages.
std::vector<std::string> user_languages() {
  std::vector<std::string> tags;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string tag = *name;
    // Names with an encoding or a modifier come with their plain form listed too.
    if (tag == "C" || tag == "POSIX" || tag.find_first_of(".@") != std::string::npos) continue;
    std::replace(tag.begin(), tag.end(), '_', '-');
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  }
  if (tags.empty()) tags.push_back("en-US");
  return tags;
}

void prefer_user_languages(WebKitWebContext* context) {
  std::vector<std::string> tags = user_languages();
  std::vector<const gchar*> list;
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

WebKitWebContext* make_context(const WebContextStore::Key& key) {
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

WebKitWebContext* new_context(const WebContextStore::Key& key) {
  WebKitWebContext* context = make_context(key);
  prefer_user_languages(context);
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
