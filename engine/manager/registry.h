#pragma once
// Handles by label behind one mutex, held only for the lookup, insertion or removal itself.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace corvel {

template <class Handle>
class Registry {
 public:
  std::optional<Handle> get(const std::string& label) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(label);
    if (it == items_.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, Handle> all() const {
    std::lock_guard lock(mutex_);
    return items_;
  }
  bool contains(const std::string& label) const {
    std::lock_guard lock(mutex_);
    return items_.count(label) > 0;
  }
  // Replaces a stale entry of the same label.
  void insert(const Handle& handle) {
    std::lock_guard lock(mutex_);
    items_.insert_or_assign(handle.label(), handle);
  }
  std::optional<Handle> remove(const std::string& label) {
    std::lock_guard lock(mutex_);
    auto it = items_.find(label);
    if (it == items_.end()) return std::nullopt;
    Handle removed = std::move(it->second);
    items_.erase(it);
    return removed;
  }
  // Runs `fn` with the registry locked.
  void with_all(const std::function<void(const std::map<std::string, Handle>&)>& fn) const {
    std::lock_guard lock(mutex_);
    fn(items_);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Handle> items_;
};

}  // namespace corvel
