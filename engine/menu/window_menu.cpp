/*
 * Keeps three holders of a menu in step: the slot in each window, the application menu and the
 * stash. Window::set_menu and remove_menu change one slot and post the drawing of the bar to the
 * main thread; AppHandle::set_menu applies both across the windows. A slot is read and written
 * under its window's menu_mutex, while a change of the application menu runs from start to end
 * under a mutex of its own.
 */
#include "engine/menu/window_menu.h"

#include "engine/app_manager.h"
#include "engine/window/window.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel::menu";

}  // namespace

// Callers empty their slot or replace the application menu first, since a holder that still has
// the id keeps the entry. A menu held by windows A and B alone stays when A gives it up and goes
// when B does.
void unstash_unless_used(const AppHandle& app, const MenuId& id) {
  MenuManager& menus = app.manager()->menus();
  if (auto app_menu = menus.app_menu(); app_menu && app_menu->id() == id) return;
  for (auto& [label, window] : app.windows()) {
    if (auto slot = window.menu(); slot && slot->menu.id() == id) return;
  }
  menus.unstash(id);
}

void forget_window_menu(const AppHandle& app, const Window& window) {
  app.manager()->menus().remove_window_listener(window.label());
  (void)window.remove_menu();
}

// ---- Window

std::optional<WindowMenu> Window::menu() const {
  std::lock_guard lock(inner_->menu_mutex);
  return inner_->menu;
}

void Window::init_menu(WindowMenu menu) const {
  std::lock_guard lock(inner_->menu_mutex);
  inner_->menu = std::move(menu);
}

// Does nothing on an empty slot. Window::set_menu stores the flag as false, so this has to come
// after it.
void Window::mark_menu_app_wide() const {
  std::lock_guard lock(inner_->menu_mutex);
  if (inner_->menu) inner_->menu->is_app_wide = true;
}

void Window::on_menu_event(MenuManager::WindowListener listener) const {
  manager()->menus().set_window_listener(label(), std::move(listener));
}

EngineResult<std::optional<Menu>> Window::set_menu(Menu menu) const {
  auto previous = remove_menu();
  if (!previous) return fail(std::move(previous).error());
  // Stashed after the removal above: when the same menu is set again, remove_menu could otherwise
  // drop the entry just made.
  manager()->menus().stash(menu);
  init_menu(WindowMenu{menu, false});
  Window window = *this;
  auto posted = app_handle().runtime()->run_on_main_thread([window, menu] {
    auto native_window = window.dispatcher().gtk_window();
    auto vbox = window.dispatcher().default_vbox();
    // A window closed before this ran has no bar to show: nothing is wrong.
    if (!native_window || !vbox) return log::debug(kTarget, "no menu bar for window " + window.label() + ": it is gone");
    menu.attach_to(*native_window, *vbox);
  });
  if (!posted) return fail(Error(std::move(posted).error()));
  return previous;
}

EngineResult<std::optional<Menu>> Window::remove_menu() const {
  std::optional<WindowMenu> slot;
  {
    std::lock_guard lock(inner_->menu_mutex);
    // Taken out under the lock but used after it, because unstash_unless_used calls menu() on the
    // windows, which takes this mutex again.
    std::swap(slot, inner_->menu);
  }
  if (!slot) return std::optional<Menu>();
  Window window = *this;
  Menu menu = slot->menu;
  auto posted = app_handle().runtime()->run_on_main_thread([window, menu] {
    auto vbox = window.dispatcher().default_vbox();
    if (vbox) menu.detach_from(*vbox);  // a window that is gone took its bar with it
  });
  unstash_unless_used(app_handle(), menu.id());
  if (!posted) return fail(Error(std::move(posted).error()));
  return std::optional<Menu>(std::move(menu));
}

// ---- AppHandle

EngineResult<std::optional<Menu>> AppHandle::set_menu(Menu menu) const {
  MenuManager& menus = manager_->menus();
  std::lock_guard change(menus.app_menu_change_mutex());
  if (menus.app_menu()) {
    for (auto& [label, window] : windows()) {
      auto slot = window.menu();
      // A window with a menu of its own keeps it.
      if (!slot || !slot->is_app_wide) continue;
      if (auto removed = window.remove_menu(); !removed) return fail(std::move(removed).error());
    }
  }
  menus.stash(menu);
  std::optional<Menu> previous = menus.replace_app_menu(menu);
  // Until replace_app_menu ran, the application itself still held the old menu and kept it
  // stashed. With equal ids the entry now serves the new menu, so it stays.
  if (previous && previous->id() != menu.id()) unstash_unless_used(*this, previous->id());
  for (auto& [label, window] : windows()) {
    auto slot = window.menu();
    if (slot && !slot->is_app_wide) continue;
    if (auto set = window.set_menu(menu); !set) return fail(std::move(set).error());
    window.mark_menu_app_wide();
  }
  return previous;
}

std::optional<Menu> AppHandle::menu() const { return manager_->menus().app_menu(); }

}  // namespace corvel
