#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "window" command set: queries and control of native windows, and the drag-region script in
// every page.
std::unique_ptr<Plugin> window_plugin();

}  // namespace corvel
