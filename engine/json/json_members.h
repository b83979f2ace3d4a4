#pragma once
// The members of a JSON object as they were written. A parsed value keeps one member per key in
// its own order; readers that must name the first fault in the text, or a key given twice, read
// the members from the text instead.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

struct JsonMember {
  std::string key;         // unescaped
  std::string_view value;  // the value's own text, without surrounding white space
};

// The members of the object that `text` holds, in order, repeated keys kept; nothing when the
// text is no JSON object. Member values are delimited, not checked: parse each one to read it.
// Reads the text once, without recursion, so its depth is not bounded here.
std::optional<std::vector<JsonMember>> json_object_members(std::string_view text);
// The value text of the last member named `key`, the one a parsed value keeps of a repeated key;
// nothing when the text is no object or has no such member.
std::optional<std::string_view> json_last_member(std::string_view text, std::string_view key);

}  // namespace corvel
