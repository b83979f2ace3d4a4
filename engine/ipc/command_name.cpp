/*
 * Splits on the first two vertical bars without copying: "plugin:a|b|c" gives plugin "a" and
 * command "b", and what follows the second bar is dropped.
 */
#include "engine/ipc/command_name.h"

namespace corvel {

std::optional<PluginCommand> split_plugin_command(std::string_view cmd) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!cmd.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = cmd.substr(kPrefix.size());
  const size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommand{rest, {}};
  const std::string_view after = rest.substr(bar + 1);
  return PluginCommand{rest.substr(0, bar), after.substr(0, after.find('|'))};
}

}  // namespace corvel
