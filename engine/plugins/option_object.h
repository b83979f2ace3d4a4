#pragma once
// Reading a plugin command's options object from a page: known keys only, each of one JSON type,
// texts without NUL and of bounded length. Every failure says which key and what was wrong.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_read.h"

namespace corvel::plugin_options {

using json_read::Read;
using nlohmann::json;

// The object itself (null and absent read as an empty one), every key among `known`.
Read<const json*> object(const json& value, std::initializer_list<std::string_view> known);

// Absent or null: nothing.
Read<std::optional<std::string>> text(const json& object, std::string_view key, size_t max_bytes);
Read<std::optional<bool>> flag(const json& object, std::string_view key);
Read<std::optional<std::vector<std::string>>> texts(const json& object, std::string_view key, size_t max_items,
                                                    size_t max_bytes);

// A path a page names: absolute, without NUL.
Read<std::optional<std::string>> absolute_path(const json& object, std::string_view key);

}  // namespace corvel::plugin_options
