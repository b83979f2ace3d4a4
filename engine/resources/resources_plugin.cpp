#include "engine/resources/resources_plugin.h"

#include "engine/app_manager.h"
#include "engine/command/command_set.h"

namespace corvel {

namespace {

// The calling webview's table first, then its window's, then the application's; each table is
// locked only for its own attempt.
CommandResult close(const CommandCall& call) {
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  if (call.webview().resources_table().close(rid)) return nullptr;
  if (auto window = call.webview().window(); window && window->resources_table().close(rid)) return nullptr;
  CORVEL_CHECK(call.app().manager()->resources().close(rid));
  return nullptr;
}

constexpr Command kCommands[] = {
    {"close", Runs::at_once, close},
};
}  // namespace

std::unique_ptr<Plugin> resources_plugin() { return command_set("resources", kCommands).build(); }

}  // namespace corvel
