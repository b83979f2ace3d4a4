#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "path" command set: the standard directories and text operations on paths; its script
// publishes the platform's separators to every page.
std::unique_ptr<Plugin> path_plugin();

}  // namespace corvel
