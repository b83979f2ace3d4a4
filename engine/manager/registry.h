#pragma once
// Handles by label behind one mutex, held only for the lookup, insertion or removal itself.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
  // Holds `label` for a creation in progress, so that two creations of one label cannot both
  // pass the check: false when an entry or another claim has it. The claim ends at insert() of
  // that label or at release().
  bool claim(const std::string& label) {
    std::lock_guard lock(mutex_);
    if (items_.count(label) > 0 || claims_.count(label) > 0) return false;
    claims_.insert(label);
    return true;
  }
  void release(const std::string& label) {
    std::lock_guard lock(mutex_);
    claims_.erase(label);
  }
  // Replaces a stale entry of the same label.
  void insert(const Handle& handle) {
    std::lock_guard lock(mutex_);
    claims_.erase(handle.label());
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
  std::set<std::string> claims_;
};

// A claim that is released when dropped, unless the creation it guarded succeeded.
template <class Handle>
class LabelClaim {
 public:
  LabelClaim(Registry<Handle>& registry, std::string label)
      : registry_(registry), label_(std::move(label)), held_(registry.claim(label_)) {}
  ~LabelClaim() {
    if (held_) registry_.release(label_);
  }
  LabelClaim(const LabelClaim&) = delete;
  LabelClaim& operator=(const LabelClaim&) = delete;
  bool held() const { return held_; }
  // The entry is in: a later claim of the same label is no longer this one's to release.
  void keep() { held_ = false; }

 private:
  Registry<Handle>& registry_;
  std::string label_;
  bool held_;
};

}  // namespace corvel
