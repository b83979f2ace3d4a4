/*
 * Stores window handles by label behind one mutex and gives out copies, so callers use a handle
 * after the lock is released.
 */
#include "engine/manager/window_manager.h"

namespace corvel {

std::optional<Window> WindowManager::get(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::map<std::string, Window> WindowManager::all() const {
  std::lock_guard lock(mutex_);
  return windows_;
}

bool WindowManager::contains(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return windows_.count(label) > 0;
}

// Replaces an entry of the same label without reporting it.
void WindowManager::insert(const Window& window) {
  std::lock_guard lock(mutex_);
  windows_.insert_or_assign(window.label(), window);
}

// The handle is copied out before the erase invalidates the iterator. A second removal of the same
// label returns nothing.
std::optional<Window> WindowManager::remove(const std::string& label) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  Window removed = it->second;
  windows_.erase(it);
  return removed;
}

}  // namespace corvel
