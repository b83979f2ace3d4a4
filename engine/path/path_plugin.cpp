#include "engine/path/path_plugin.h"

#include "engine/scripts/scripts.h"

namespace corvel {

std::unique_ptr<Plugin> path_plugin() {
  return PluginBuilder("path").js_init_script(scripts::path_plugin_script(), true).build();
}

}  // namespace corvel
