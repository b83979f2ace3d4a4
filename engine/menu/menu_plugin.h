#pragma once
// The "menu" command set: scripts build menus, change them, show them as the application's or a
// window's menu bar or as context menus, and hear item activations on channels.
#include <memory>

#include "engine/plugin.h"

namespace corvel {

std::unique_ptr<Plugin> menu_plugin();

}  // namespace corvel
