#pragma once
// The application's menus: the application menu, the stash that keeps alive every menu some
// window shows, and the listeners of menu activations. Each member has its own lock, held only
// for one read or change; listeners are called with no lock held.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/menu/menu.h"

namespace corvel {

class AppHandle;
class Window;
namespace run_event {
struct MenuEvent;
}

class MenuManager {
 public:
  using AppListener = std::function<void(const AppHandle&, const run_event::MenuEvent&)>;
  using WindowListener = std::function<void(const Window&, const run_event::MenuEvent&)>;

  void add_app_listener(AppListener listener);
  // Replaces an earlier listener for the label.
  void set_window_listener(const std::string& label, WindowListener listener);
  void remove_window_listener(const std::string& label);

  // Application listeners in registration order, then every window listener whose window exists.
  void dispatch(const AppHandle& app, const run_event::MenuEvent& event);

  std::optional<Menu> app_menu() const;
  // Makes `menu` the application menu (none: no application menu); answers the previous one.
  std::optional<Menu> replace_app_menu(std::optional<Menu> menu);

  // Held by whoever changes the application menu from start to end, so that concurrent changes
  // each answer the menu they replaced.
  std::mutex& app_menu_change_mutex() { return app_menu_change_mutex_; }

  void stash(const Menu& menu);
  void unstash(const MenuId& id);
  bool is_stashed(const MenuId& id) const;

 private:
  mutable std::mutex listeners_mutex_;
  std::vector<AppListener> app_listeners_;
  mutable std::mutex window_listeners_mutex_;
  std::map<std::string, WindowListener> window_listeners_;
  std::mutex app_menu_change_mutex_;
  mutable std::mutex app_menu_mutex_;
  std::optional<Menu> app_menu_;
  mutable std::mutex stash_mutex_;
  std::map<MenuId, Menu> stash_;
};

}  // namespace corvel
