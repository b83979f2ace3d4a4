#include "engine/path/path_plugin.h"

#include "engine/path/path_resolver.h"
#include "engine/scripts/scripts.h"

namespace corvel {

std::unique_ptr<Plugin> path_plugin() {
  return PluginBuilder("path")
      .js_init_script(scripts::path_plugin_script())
      .setup([](const AppHandle& app, const PluginApi&) -> PluginResult {
        app.manage(PathResolver(app));
        return {};
      })
      .build();
}

}  // namespace corvel
