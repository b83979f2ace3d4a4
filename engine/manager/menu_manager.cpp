#include "engine/manager/menu_manager.h"

#include "engine/app_handle.h"
#include "engine/run_event.h"
#include "engine/window/window.h"

namespace corvel {

void MenuManager::add_app_listener(AppListener listener) {
  std::lock_guard lock(mutex_);
  app_listeners_.push_back(std::move(listener));
}

void MenuManager::set_window_listener(const std::string& label, WindowListener listener) {
  std::lock_guard lock(mutex_);
  window_listeners_[label] = std::move(listener);
}

void MenuManager::remove_window_listener(const std::string& label) {
  std::lock_guard lock(mutex_);
  window_listeners_.erase(label);
}

void MenuManager::dispatch(const AppHandle& app, const run_event::MenuEvent& event) {
  std::lock_guard lock(mutex_);
  for (auto& listener : app_listeners_) listener(app, event);
  for (auto& [label, listener] : window_listeners_) {
    if (auto window = app.get_window(label)) listener(*window, event);
  }
}

std::shared_ptr<Menu> MenuManager::app_menu() const {
  std::lock_guard lock(mutex_);
  return app_menu_;
}

void MenuManager::set_app_menu(std::shared_ptr<Menu> menu) {
  std::lock_guard lock(mutex_);
  app_menu_ = std::move(menu);
}

}  // namespace corvel
