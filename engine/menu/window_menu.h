#pragma once
// The rules that attach menus to windows and keep them alive in the stash.
#include "engine/app_handle.h"
#include "engine/menu/menu.h"

namespace corvel {

// Drops the menu from the stash unless a window's slot or the application menu still holds it.
void unstash_unless_used(const AppHandle& app, const MenuId& id);

// A window that is gone gives up its menu slot and listener.
void forget_window_menu(const AppHandle& app, const Window& window);

}  // namespace corvel
