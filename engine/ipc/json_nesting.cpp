#include "engine/ipc/json_nesting.h"

#include "engine/json/json_bytes.h"

namespace corvel {

std::optional<std::string> json_nesting_fault(std::string_view text, size_t envelope) {
  const size_t limit = kMaxJsonNesting + envelope;
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (in_string) {
      i = json_bytes::find_quote_or_backslash(text, i);
      if (i >= text.size()) break;
      if (text[i] == '\\') {
        ++i;  // the escaped character cannot end the string
      } else {
        in_string = false;
      }
      continue;
    }
    const char c = text[i];
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > limit) return "JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace corvel
