#include "engine/event/event_plugin.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/app_manager.h"
#include "engine/async_runtime.h"
#include "engine/event/emit.h"
#include "engine/event/event_name.h"
#include "engine/event/event_target.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"
#include "engine/scripts/scripts.h"
#include "engine/webview/webview.h"

namespace corvel {

namespace {
using Json = nlohmann::json;

Result<std::string, std::string> event_name_arg(const Json& value) {
  if (!value.is_string()) return fail(std::string("invalid type: ") + value.type_name() + ", expected a string");
  const auto& name = value.get_ref<const std::string&>();
  if (!is_event_name_valid(name)) {
    return fail(std::string("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  return name;
}

Result<EventTarget, std::string> target_arg(const Json& value) { return EventTarget::from_json(value); }

Result<uint32_t, std::string> u32_arg(const Json& value) {
  bool in_range = value.is_number_unsigned() && value.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
  if (!in_range) return fail("invalid value: " + value.dump() + ", expected an unsigned 32-bit integer");
  return value.get<uint32_t>();
}

Result<Json, std::string> json_arg(const Json& value) { return value; }

EngineResult<uint32_t> listen(const Invoke& invoke) {
  auto event = command_arg<std::string>(invoke, "event", event_name_arg);
  if (!event) return fail(std::move(event).error());
  auto target = command_arg<EventTarget>(invoke, "target", target_arg);
  if (!target) return fail(std::move(target).error());
  auto handler = command_arg<uint32_t>(invoke, "handler", u32_arg);
  if (!handler) return fail(std::move(handler).error());
  const Webview& webview = invoke.message.webview;
  return webview.manager()->listeners().listen_js(webview, *event, *target, *handler);
}

EngineResult<void> unlisten(const Invoke& invoke) {
  auto event = command_arg<std::string>(invoke, "event", event_name_arg);
  if (!event) return fail(std::move(event).error());
  auto id = command_arg<uint32_t>(invoke, "eventId", u32_arg);
  if (!id) return fail(std::move(id).error());
  invoke.message.webview.manager()->listeners().unlisten_js(*event, *id);
  return {};
}

EngineResult<void> emit_command(const Invoke& invoke) {
  auto event = command_arg<std::string>(invoke, "event", event_name_arg);
  if (!event) return fail(std::move(event).error());
  auto payload = optional_command_arg<Json>(invoke, "payload", json_arg);
  if (!payload) return fail(std::move(payload).error());
  return emit(*invoke.message.webview.manager(), *event, payload->value_or(nullptr));
}

EngineResult<void> emit_to_command(const Invoke& invoke) {
  auto target = command_arg<EventTarget>(invoke, "target", target_arg);
  if (!target) return fail(std::move(target).error());
  auto event = command_arg<std::string>(invoke, "event", event_name_arg);
  if (!event) return fail(std::move(event).error());
  auto payload = optional_command_arg<Json>(invoke, "payload", json_arg);
  if (!payload) return fail(std::move(payload).error());
  return emit_to(*invoke.message.webview.manager(), *target, *event, payload->value_or(nullptr));
}

template <class T>
void run_async(Invoke invoke, EngineResult<T> (*command)(const Invoke&)) {
  async_runtime::spawn([invoke = std::move(invoke), command] { invoke.resolver.respond_result(command(invoke)); });
}

bool handle(Invoke invoke) {
  const std::string& command = invoke.message.command;
  if (command == "listen") {
    run_async(std::move(invoke), listen);
  } else if (command == "unlisten") {
    run_async(std::move(invoke), unlisten);
  } else if (command == "emit") {
    run_async(std::move(invoke), emit_command);
  } else if (command == "emit_to") {
    run_async(std::move(invoke), emit_to_command);
  } else {
    return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<Plugin> event_plugin() {
  return PluginBuilder("event")
      .invoke_handler(handle)
      .js_init_script(scripts::event_plugin_initialization_script())
      .build();
}

}  // namespace corvel
