/*
 * Answers the event commands of pages by checking their arguments and handing them to the listener
 * registry or the emit functions. Each command reaches the application through the calling
 * webview's manager. Event names are checked while the arguments are read, so a bad one is refused
 * before anything is registered or emitted.
 */
#include "engine/event/event_plugin.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app_manager.h"
#include "engine/event/emit.h"
#include "engine/event/event_name.h"
#include "engine/event/event_target.h"
#include "engine/command/command_set.h"
#include "engine/ipc/invoke.h"
#include "engine/scripts/scripts.h"
#include "engine/webview/webview.h"

namespace corvel {

namespace {
using Json = nlohmann::json;

Result<std::string, std::string> event_name_arg(const Json& value) {
  if (!value.is_string()) return fail(std::string("invalid type: ") + value.type_name() + ", expected a string");
  // get_ref throws when the type does not match, so the string check has to come first.
  const auto& name = value.get_ref<const std::string&>();
  if (!is_event_name_valid(name)) {
    return fail(std::string("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  return name;
}

Result<EventTarget, std::string> target_arg(const Json& value) { return EventTarget::from_json(value); }

// A payload may be any JSON value, so there is nothing to refuse here.
Result<Json, std::string> json_arg(const Json& value) { return value; }

CommandResult listen(const CommandCall& call) {
  CORVEL_TRY(auto event, call.arg<std::string>("event", event_name_arg));
  CORVEL_TRY(auto target, call.arg<EventTarget>("target", target_arg));
  CORVEL_TRY(uint32_t handler, call.arg<uint32_t>("handler"));
  const Webview& webview = call.webview();
  // The subscription is stored under the calling webview's label, whatever the target says: the
  // label decides which page gets the script, the target which emissions match. The id returned is
  // the one unlisten expects as eventId.
  CORVEL_TRY(uint32_t id, webview.manager()->listeners().listen_js(webview, event, target, handler));
  return id;
}

CommandResult unlisten(const CommandCall& call) {
  CORVEL_TRY(auto event, call.arg<std::string>("event", event_name_arg));
  CORVEL_TRY(uint32_t id, call.arg<uint32_t>("eventId"));
  // The event has to be the one the id was registered for. An id not found under it is ignored, so
  // repeating the command still succeeds.
  call.webview().manager()->listeners().unlisten_js(event, id);
  return nullptr;
}

CommandResult emit_command(const CommandCall& call) {
  CORVEL_TRY(auto event, call.arg<std::string>("event", event_name_arg));
  CORVEL_TRY(auto payload, call.optional_arg<Json>("payload", json_arg));
  // A missing payload is emitted as JSON null, so native handlers receive the text "null".
  CORVEL_CHECK(emit(*call.webview().manager(), event, payload.value_or(nullptr)));
  return nullptr;
}

CommandResult emit_to_command(const CommandCall& call) {
  CORVEL_TRY(auto target, call.arg<EventTarget>("target", target_arg));
  CORVEL_TRY(auto event, call.arg<std::string>("event", event_name_arg));
  CORVEL_TRY(auto payload, call.optional_arg<Json>("payload", json_arg));
  CORVEL_CHECK(emit_to(*call.webview().manager(), target, event, payload.value_or(nullptr)));
  return nullptr;
}

constexpr Command kCommands[] = {
    {"listen", Runs::task, listen},
    {"unlisten", Runs::task, unlisten},
    {"emit", Runs::task, emit_command},
    {"emit_to", Runs::task, emit_to_command},
};
}  // namespace

std::unique_ptr<Plugin> event_plugin() {
  return command_set("event", kCommands)
      .js_init_script(scripts::event_plugin_initialization_script())
      .build();
}

}  // namespace corvel
