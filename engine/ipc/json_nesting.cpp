/*
 * Scans the text once, counting open brackets, and stops at the first one that passes the limit.
 */
#include "engine/ipc/json_nesting.h"

#include "engine/json/json_bytes.h"

namespace corvel {

std::optional<std::string> json_nesting_fault(std::string_view text, size_t envelope) {
  // With an envelope of 1 the limit is 513, while the refusal still names 512.
  const size_t limit = kMaxJsonNesting + envelope;
  size_t depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': i = json_bytes::string_end(text, i + 1); break;
      case '[':
      case '{':
        if (++depth > limit) return "JSON nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
        break;
      case ']':
      case '}':
        // An unmatched closing bracket is ignored, as the unsigned depth would otherwise wrap
        // around and spoil the count.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

}  // namespace corvel
