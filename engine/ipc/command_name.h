#pragma once
// Plugin commands are addressed as "plugin:" + plugin name + "|" + command name.
#include <optional>
#include <string_view>

namespace corvel {

struct PluginCommand {
  std::string_view plugin;   // up to the first vertical bar, or the end
  std::string_view command;  // up to the next vertical bar or the end; empty without a bar
};

// Nothing for an application command (no "plugin:" prefix). Views into `cmd`.
std::optional<PluginCommand> split_plugin_command(std::string_view cmd);

}  // namespace corvel
