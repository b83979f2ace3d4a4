#pragma once
// Page-sent JSON as the engine reads it: refused when nested too deeply, then parsed without
// exceptions. Nothing when the bytes are not such a JSON text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/ipc/json_nesting.h"

namespace corvel_fuzz {

inline std::optional<nlohmann::json> page_json(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (corvel::json_nesting_fault(text)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace corvel_fuzz
