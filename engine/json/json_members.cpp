/*
 * Splits the text of a JSON object into its members without parsing the values. A scanner walks
 * the text once, cutting out each key token and value; keys are decoded by the JSON library, while
 * values stay views into the caller's text, which must outlive them. The first fault in the
 * structure makes the whole result empty.
 */
#include "engine/json/json_members.h"

#include "engine/json/json_bytes.h"
#include "engine/json/json_cursor.h"
#include "engine/json/json_text.h"

namespace corvel {

namespace {

class Scanner : public JsonCursor {
 public:
  using JsonCursor::JsonCursor;

  // A string token, quotes included, from the opening quote under the cursor.
  std::optional<std::string_view> string_token() {
    skip_space();
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    const size_t start = at_;
    const size_t end = json_bytes::string_end(text_, at_ + 1);
    if (end >= text_.size()) return std::nullopt;
    at_ = end + 1;
    return text_.substr(start, at_ - start);
  }

  // One value's text: up to the comma or closing brace that ends it at this level.
  std::optional<std::string_view> value() {
    skip_space();
    const size_t start = at_;
    // Counts both bracket kinds together. In {"a":[1,{"b":2}],"c":3} the inner commas and braces
    // are passed at depth 1 or 2, and the comma before "c" ends the value at depth 0.
    size_t depth = 0;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // Strings are skipped whole, so brackets and commas inside them do not count.
      if (c == '"') {
        if (!string_token()) return std::nullopt;
        continue;
      }
      if (depth == 0 && (c == ',' || c == '}')) break;
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (depth == 0) return std::nullopt;
        --depth;
      }
      ++at_;
    }
    if (depth != 0 || at_ >= text_.size()) return std::nullopt;
    size_t end = at_;
    while (end > start && is_json_space(text_[end - 1])) --end;
    if (end == start) return std::nullopt;
    return text_.substr(start, end - start);
  }
};

// Takes the token with its quotes, a complete JSON text, so escapes are decoded and a malformed
// one yields nothing.
std::optional<std::string> unescaped(std::string_view token) {
  try {
    return parse_json_text(token).get<std::string>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<JsonMember>> json_object_members(std::string_view text) {
  Scanner scan(text);
  if (!scan.take('{')) return std::nullopt;
  std::vector<JsonMember> members;
  if (!scan.take('}')) {
    // A comma must be followed by another key, so {"a":1,} yields nothing.
    do {
      auto token = scan.string_token();
      if (!token) return std::nullopt;
      auto key = unescaped(*token);
      if (!key || !scan.take(':')) return std::nullopt;
      auto value = scan.value();
      if (!value) return std::nullopt;
      members.push_back({std::move(*key), *value});
    } while (scan.take(','));
    if (!scan.take('}')) return std::nullopt;
  }
  if (!scan.at_end()) return std::nullopt;
  return members;
}

std::optional<std::string_view> json_last_member(std::string_view text, std::string_view key) {
  auto members = json_object_members(text);
  if (!members) return std::nullopt;
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->key == key) return it->value;
  }
  return std::nullopt;
}

}  // namespace corvel
