#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "window" plugin: the drag-region script in every page.
std::unique_ptr<Plugin> window_plugin();

}  // namespace corvel
