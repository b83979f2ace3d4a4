#pragma once
// The shape every core command set shares: a table of commands, each a name, where it runs and its
// body, served by one invoke handler that matches names exactly and answers every call once.
//
//   constexpr Command kCommands[] = {
//       {"version", Runs::at_once, version},
//       {"set_app_theme", Runs::task, set_app_theme},
//   };
//   PluginBuilder builder = command_set("app", kCommands);
#include <span>
#include <string_view>

#include "engine/command/command_call.h"
#include "engine/command/command_value.h"
#include "engine/plugin.h"

namespace corvel {

/// Where a command's body runs.
enum class Runs {
  at_once,  ///< on the thread that delivered the invoke
  task,     ///< on the async task pool, with the whole invoke moved into the task
};

/// One entry of a command table.
struct Command {
  std::string_view name;  ///<  the command's name, matched exactly
  Runs runs;  ///<  where its body runs
  CommandResult (*body)(const CommandCall&);  ///<  the body; its result is the caller's answer
};

/// Runs the command the invoke names; false (the invoke released unanswered) when the table has none.
bool run_command(std::span<const Command> table, Invoke invoke);
/// Runs one body and answers its caller.
void answer(const Invoke& invoke, const Command& command);

/// A plugin builder whose invoke handler serves the table; scripts and hooks may be added to it.
PluginBuilder command_set(std::string name, std::span<const Command> table);

}  // namespace corvel
