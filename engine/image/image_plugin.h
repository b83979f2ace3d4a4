#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "image" command set: RGBA images in the calling webview's resource table.
std::unique_ptr<Plugin> image_plugin();

}  // namespace corvel
