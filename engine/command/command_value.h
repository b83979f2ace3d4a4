#pragma once
// What a command answers on success: a JSON value (null for "no value"), or raw bytes that never
// pass through JSON.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"

namespace corvel {

class InvokeResponse;

/// What a command answers on success: a JSON value (null for no value), raw bytes, or JSON text.
class CommandValue {
 public:
  /// JSON null.
  CommandValue() : value_(nlohmann::json(nullptr)) {}
  /// Anything the JSON writer knows: strings, numbers, booleans, null, arrays, objects.
  template <class T, std::enable_if_t<!std::is_same_v<std::decay_t<T>, CommandValue> &&
                                          std::is_constructible_v<nlohmann::json, T&&>,
                                      int> = 0>
  CommandValue(T&& value) : value_(nlohmann::json(std::forward<T>(value))) {}  // NOLINT: commands return plain values
  /// Bytes answered as they are, never through JSON.
  static CommandValue raw(std::vector<uint8_t> bytes) {
    CommandValue out;
    out.value_ = std::move(bytes);
    return out;
  }
  /// JSON text the command wrote itself, for an answer whose object keys keep their order.
  static CommandValue written(std::string json_text) {
    CommandValue out;
    out.value_ = Written{std::move(json_text)};
    return out;
  }

  /// The command answers by itself, later, through the call's resolver (a dialog the user closes).
  static CommandValue later() {
    CommandValue out;
    out.value_ = Later{};
    return out;
  }

  /// Whether the command answers by itself, later.
  bool is_later() const { return value_.index() == 3; }
  /// Whether it holds raw bytes.
  bool is_raw() const { return value_.index() == 1; }
  /// Whether it holds JSON text the command wrote.
  bool is_written() const { return value_.index() == 2; }
  /// The JSON text; only when is_written().
  const std::string& written_text() const { return std::get<2>(value_).text; }
  /// The JSON value; only when neither raw nor written.
  const nlohmann::json& json() const { return std::get<0>(value_); }
  /// The raw bytes; only when is_raw().
  const std::vector<uint8_t>& bytes() const { return std::get<1>(value_); }

  /// The answer the resolver sends: JSON text (invalid UTF-8 replaced) or the bytes as they are.
  InvokeResponse into_response() &&;

 private:
  struct Written {
    std::string text;
  };
  struct Later {};
  std::variant<nlohmann::json, std::vector<uint8_t>, Written, Later> value_;
};

/// A command's answer: its value or the error its caller is told.
using CommandResult = EngineResult<CommandValue>;

}  // namespace corvel
