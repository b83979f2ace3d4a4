#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "path" plugin: publishes the platform's path separators to every page.
std::unique_ptr<Plugin> path_plugin();

}  // namespace corvel
