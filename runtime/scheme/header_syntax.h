#pragma once
// Character rules of HTTP header fields: scheme requests and both invoke transports check them.
#include <string_view>

namespace corvel::http_syntax {

// Tab and visible ASCII (space to tilde) only: a value that can be read as plain text.
bool is_visible_ascii(std::string_view value);
// One or more token characters: letters, digits and !#$%&'*+-.^_`|~
bool is_token(std::string_view text);
// What a field value may carry on the wire: no control character other than tab.
bool is_field_value(std::string_view value);
// type "/" subtype, then any number of ";" parameters (token "=" token or quoted string).
bool is_media_type(std::string_view text);
// Without leading and trailing spaces and tabs.
std::string_view trim_ows(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace corvel::http_syntax
