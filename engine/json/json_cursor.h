#pragma once
// A place in a JSON text, for the hand readers that only find where things are written: white
// space as JSON defines it, and single characters.
#include <cstddef>
#include <string_view>

namespace corvel {

inline bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}

  void skip_space() {
    while (at_ < text_.size() && is_json_space(text_[at_])) ++at_;
  }
  // Past white space and then `c`, if `c` is there.
  bool take(char c) {
    skip_space();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // Nothing but white space left.
  bool at_end() {
    skip_space();
    return at_ >= text_.size();
  }

 protected:
  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace corvel
