#pragma once
// Reading a command's arguments from its payload by key. Every failure is `InvalidArgs`
// ("invalid args `{key}` for command `{command}`: {reason}") and the command does not run.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/ipc/invoke.h"
#include "engine/json/json_read_as.h"

namespace corvel {

/// Converts one JSON value, or says why it cannot.
template <class T>
using ArgConverter = std::function<Result<T, std::string>(const nlohmann::json&)>;

namespace command_args_detail {
/// The member under `key`, nothing when it is missing (optional), or the lookup failure.
Result<const nlohmann::json*, Error> lookup(const Invoke& invoke, std::string_view key, bool optional);
Error invalid(const Invoke& invoke, std::string_view key, std::string reason);
/// The text of the member under `key` as the page wrote it (its last occurrence, as the value
/// keeps); for bodies built natively, the value's own serialisation.
std::string member_text(const Invoke& invoke, std::string_view key, const nlohmann::json& member);

/// The default conversion: the engine's readers, in their words (see json_read_as.h).
template <class T>
Result<T, std::string> from_json(const nlohmann::json& value) {
  return json_read::read_as<T>(value);
}
}  // namespace command_args_detail

/// A required argument: a missing key or a value `convert` refuses is `InvalidArgs`.
template <class T, class Convert = ArgConverter<T>>
EngineResult<T> command_arg(const Invoke& invoke, std::string_view key,
                            const Convert& convert = command_args_detail::from_json<T>) {
  auto member = command_args_detail::lookup(invoke, key, false);
  if (!member) return fail(std::move(member).error());
  auto value = convert(**member);
  if (!value) return fail(command_args_detail::invalid(invoke, key, std::move(value).error()));
  return std::move(value).value();
}

/// A missing key or JSON null is an absent value.
template <class T, class Convert = ArgConverter<T>>
EngineResult<std::optional<T>> optional_command_arg(const Invoke& invoke, std::string_view key,
                                                    const Convert& convert = command_args_detail::from_json<T>) {
  auto member = command_args_detail::lookup(invoke, key, true);
  if (!member) return fail(std::move(member).error());
  if (!*member || (*member)->is_null()) return std::optional<T>();
  auto value = convert(**member);
  if (!value) return fail(command_args_detail::invalid(invoke, key, std::move(value).error()));
  return std::optional<T>(std::move(value).value());
}

/// A required argument read from its text, for readers that must see the members in the order
/// written and keys given twice.
template <class T>
EngineResult<T> command_text_arg(const Invoke& invoke, std::string_view key,
                                 Result<T, std::string> (*convert)(std::string_view)) {
  auto member = command_args_detail::lookup(invoke, key, false);
  if (!member) return fail(std::move(member).error());
  auto value = convert(command_args_detail::member_text(invoke, key, **member));
  if (!value) return fail(command_args_detail::invalid(invoke, key, std::move(value).error()));
  return std::move(value).value();
}

/// Managed state of type T, for the argument named `key`.
template <class T>
EngineResult<std::shared_ptr<T>> state_arg(const Invoke& invoke, std::string_view key) {
  auto value = invoke.message.webview.app_handle().template try_state<T>();
  if (!value) {
    return fail(Error::anyhow("state not managed for field `" + std::string(key) + "` on command `" +
                              invoke.message.command + "`. You must call `.manage()` before using this command"));
  }
  return value;
}

}  // namespace corvel
