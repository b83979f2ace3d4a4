/*
 * Keeps menus and menu listeners, and passes each activation on to the listeners. dispatch works
 * on copies taken under the locks, so a listener may itself add or remove listeners without
 * deadlock. Menus taken out of the manager are moved to a place that outlives the lock, so their
 * release cannot run under it.
 */
#include "engine/manager/menu_manager.h"

#include "engine/app_handle.h"
#include "engine/run_event.h"
#include "engine/window/window.h"

namespace corvel {

void MenuManager::add_app_listener(AppListener listener) {
  std::lock_guard lock(listeners_mutex_);
  app_listeners_.push_back(std::move(listener));
}

void MenuManager::set_window_listener(const std::string& label, WindowListener listener) {
  std::lock_guard lock(window_listeners_mutex_);
  window_listeners_[label] = std::move(listener);
}

void MenuManager::remove_window_listener(const std::string& label) {
  WindowListener removed;  // released after the lock
  std::lock_guard lock(window_listeners_mutex_);
  auto found = window_listeners_.find(label);
  if (found == window_listeners_.end()) return;
  removed = std::move(found->second);
  window_listeners_.erase(found);
}

void MenuManager::dispatch(const AppHandle& app, const run_event::MenuEvent& event) {
  std::vector<AppListener> app_listeners;
  {
    std::lock_guard lock(listeners_mutex_);
    app_listeners = app_listeners_;
  }
  for (auto& listener : app_listeners) listener(app, event);
  // Copied only after the application listeners have run, so a window listener that one of them
  // sets still gets this event.
  std::map<std::string, WindowListener> window_listeners;
  {
    std::lock_guard lock(window_listeners_mutex_);
    window_listeners = window_listeners_;
  }
  for (auto& [label, listener] : window_listeners) {
    // A listener whose window is gone is skipped but stays registered until it is removed.
    if (auto window = app.get_window(label)) listener(*window, event);
  }
}

std::optional<Menu> MenuManager::app_menu() const {
  std::lock_guard lock(app_menu_mutex_);
  return app_menu_;
}

std::optional<Menu> MenuManager::replace_app_menu(std::optional<Menu> menu) {
  std::lock_guard lock(app_menu_mutex_);
  // After the swap the parameter holds the previous menu, which is the answer.
  std::swap(app_menu_, menu);
  return menu;
}

void MenuManager::stash(const Menu& menu) {
  std::lock_guard lock(stash_mutex_);
  // Entries are not counted: stashing one id twice leaves one entry, and a single unstash removes
  // it.
  stash_.insert_or_assign(menu.id(), menu);
}

void MenuManager::unstash(const MenuId& id) {
  std::optional<Menu> removed;  // a last reference is released after the lock
  std::lock_guard lock(stash_mutex_);
  auto found = stash_.find(id);
  if (found == stash_.end()) return;
  removed = std::move(found->second);
  stash_.erase(found);
}

bool MenuManager::is_stashed(const MenuId& id) const {
  std::lock_guard lock(stash_mutex_);
  return stash_.contains(id);
}

}  // namespace corvel
