/*
 * Serves a plugin's invokes from a table of commands. The installed handler finds the entry by
 * name, then runs its body on the calling thread or in a pool task. Either way the result goes out
 * through the invoke's resolver, unless the body defers its answer.
 */
#include "engine/command/command_set.h"

#include <utility>

#include "engine/async_runtime.h"
#include "engine/scripts/template.h"

namespace corvel {

InvokeResponse CommandValue::into_response() && {
  if (is_raw()) return InvokeResponseBody::raw_bytes(std::move(std::get<1>(value_)));
  if (is_written()) return InvokeResponseBody::json_text(std::move(std::get<2>(value_).text));
  // A deferred value holds no JSON, so json() would throw here; answer() returns before converting
  // one.
  return InvokeResponseBody::json_text(scripts::json_text(json()));
}

namespace {
const Command* find(std::span<const Command> table, const std::string& name) {
  for (const Command& command : table) {
    if (command.name.size() == name.size() && command.name == name) return &command;
  }
  return nullptr;
}
}  // namespace

void answer(const Invoke& invoke, const Command& command) {
  CommandResult result = command.body(CommandCall(invoke));
  if (!result) return invoke.resolver.reject_error(result.error());
  if (result.value().is_later()) return;
  invoke.resolver.respond(std::move(result).value().into_response());
}

bool run_command(std::span<const Command> table, Invoke invoke) {
  const Command* command = find(table, invoke.message.command);
  if (!command) return false;
  if (command->runs == Runs::at_once) {
    answer(invoke, *command);
  } else {
    // The task keeps a bare pointer into the table, so the table's storage must outlive every
    // queued task.
    async_runtime::spawn([invoke = std::move(invoke), command] { answer(invoke, *command); });
  }
  return true;
}

PluginBuilder command_set(std::string name, std::span<const Command> table) {
  PluginBuilder builder(std::move(name));
  builder.invoke_handler([table](Invoke invoke) { return run_command(table, std::move(invoke)); });
  return builder;
}

}  // namespace corvel
