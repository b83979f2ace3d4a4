#include "engine/window/window_plugin.h"

#include "engine/scripts/scripts.h"

namespace corvel {

std::unique_ptr<Plugin> window_plugin() {
  return PluginBuilder("window").js_init_script(scripts::drag_region_script()).build();
}

}  // namespace corvel
