#pragma once
// The reader of JSON texts that arrive with calls and answers: invoke bodies, posted messages,
// answer texts. It reads through an input type of its own, so no other reading of JSON in the
// program shares its compiled code; built for speed with the per-call sources, it stays fast
// whatever the rest of the program is built for.
#include <nlohmann/json.hpp>

#include <string_view>

namespace corvel {

// The value the text holds; throws nlohmann::json::parse_error as nlohmann::json::parse does.
nlohmann::json parse_json_text(std::string_view text);
// The same with the library's reader alone, for checks that the two readers agree.
nlohmann::json parse_json_text_generally(std::string_view text);
// Whether the text is one JSON value and nothing else.
bool is_json_text(std::string_view text);
// Reads the text event by event into `handler`; false when the handler stopped the reading. A
// syntax fault reaches the handler's parse_error, which decides whether it throws.
bool sax_parse_json_text(std::string_view text, nlohmann::json_sax<nlohmann::json>& handler);

}  // namespace corvel
