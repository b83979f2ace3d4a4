#pragma once
// Script templates: texts with holes that the engine fills before injecting them.
//   __TEMPLATE_<name>__  ->  JSON.parse('<the value's JSON text, escaped for a single-quoted literal>')
//   __RAW_<name>__       ->  the given script text, verbatim
// Every occurrence is replaced; holes without a value are left alone, values without a hole ignored.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvel::scripts {

using TemplateValues = std::vector<std::pair<std::string, nlohmann::json>>;
using RawValues = std::vector<std::pair<std::string, std::string>>;

// The page-side JSON.parse('...') expression for a JSON text.
std::string json_parse_literal(std::string_view json_text);

// Size of json_parse_literal(json_text) without building it.
size_t json_parse_literal_size(std::string_view json_text);

std::string render_template(std::string_view text, const TemplateValues& templates, const RawValues& raws);

// The same with the holes spelled out in full: (hole text, replacement).
std::string render_holes(std::string_view text, const std::vector<std::pair<std::string, std::string>>& holes);

// Compact JSON text of a value; invalid UTF-8 in strings becomes U+FFFD instead of failing.
std::string json_text(const nlohmann::json& value);

}  // namespace corvel::scripts
