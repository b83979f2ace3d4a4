#pragma once
// One WebKit web context per data directory, shared by every webview that uses that directory,
// with the custom schemes already registered on it. Records stay for the whole process.
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace corvel {

class WebContextStore {
 public:
  // Absent: WebKit's default data directory.
  using Key = std::optional<std::filesystem::path>;
  // Called, under the store's lock, for every context the store creates.
  using OnCreated = std::function<void(WebKitWebContext* context, bool automation)>;

  struct Acquired {
    WebKitWebContext* context = nullptr;  // owned by the store
    bool automation = false;
  };

  // Main thread. Finds or creates the context of the key and adds the webview's label to it.
  // Only the first context of the process may allow automation, and only when asked to.
  Acquired acquire(const Key& key, const std::string& label, bool automation_requested, const OnCreated& on_created);
  // Records the scheme as registered on the key's context; false when it already was.
  bool claim_scheme(const Key& key, const std::string& scheme);
  // The webview of the label no longer uses the key's context.
  void release(const Key& key, const std::string& label);

 private:
  struct Record {
    WebKitWebContext* context = nullptr;
    std::set<std::string> labels;
    std::set<std::string> schemes;
    bool automation = false;
  };

  mutable std::mutex mutex_;
  std::map<Key, Record> records_;
};

// Automation is asked for when this is exactly "true" in the environment variable
// "CORVEL_WEBVIEW_AUTOMATION".
bool automation_requested_by_environment();

}  // namespace corvel
