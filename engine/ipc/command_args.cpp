/*
 * Finds the payload member that a command argument names and builds the error for a lookup or
 * conversion that fails; lookup points into the payload and copies nothing.
 */
#include "engine/ipc/command_args.h"

#include "engine/json/json_members.h"

namespace corvel::command_args_detail {

Error invalid(const Invoke& invoke, std::string_view key, std::string reason) {
  return Error::invalid_args(invoke.message.command, std::string(key), std::move(reason));
}

Result<const nlohmann::json*, Error> lookup(const Invoke& invoke, std::string_view key, bool optional) {
  const std::string& command = invoke.message.command;
  // An unnamed argument fails even when it is optional, since this check and the bytes check both
  // come before `optional` is looked at.
  if (key.empty()) {
    return fail(invalid(invoke, key, "command " + command + " has an argument with no name with a non-optional value"));
  }
  const InvokeBody& payload = invoke.message.payload;
  if (payload.is_raw()) {
    return fail(invalid(invoke, key, "command " + command + " expected a value for key " + std::string(key) +
                                         " but the IPC call used a bytes payload"));
  }
  const nlohmann::json& body = payload.json();
  if (body.is_object()) {
    auto it = body.find(key);
    if (it != body.end()) return &*it;
  }
  // Also reached when the payload is JSON but not an object, such as an array.
  if (optional) return static_cast<const nlohmann::json*>(nullptr);
  return fail(invalid(invoke, key, "command " + command + " missing required key " + std::string(key)));
}

std::string member_text(const Invoke& invoke, std::string_view key, const nlohmann::json& member) {
  if (auto text = invoke.message.payload.source_text()) {
    if (auto value = json_last_member(*text, key)) return std::string(*value);
  }
  // Invalid UTF-8 is replaced, as the default handler would throw on it.
  return member.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace corvel::command_args_detail
