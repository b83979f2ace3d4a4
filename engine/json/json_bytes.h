#pragma once
// Byte scans of JSON texts eight bytes at a time: long strings are most of what large calls and
// answers carry, and a loop over single bytes spends several instructions on each.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvel::json_bytes {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHigh = 0x8080808080808080ull;

inline uint64_t word_at(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The high bit of a byte that equals `byte`, and perhaps of bytes after it; the lowest set bit is
// always a true match.
inline uint64_t bytes_equal(uint64_t word, unsigned char byte) {
  const uint64_t v = word ^ (kOnes * byte);
  return (v - kOnes) & ~v & kHigh;
}

// The same for bytes below `limit` (at most 0x80).
inline uint64_t bytes_below(uint64_t word, unsigned char limit) { return (word - kOnes * limit) & ~word & kHigh; }

// Where the next quote or backslash is at or after `at`, or the size of the text: how a reader
// that only delimits values moves through a string.
inline size_t find_quote_or_backslash(std::string_view text, size_t at) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= text.size(); at += 8) {
      const uint64_t word = word_at(text.data() + at);
      if (const uint64_t found = bytes_equal(word, '"') | bytes_equal(word, '\\')) {
        return at + static_cast<size_t>(std::countr_zero(found) / 8);
      }
    }
  }
  while (at < text.size() && text[at] != '"' && text[at] != '\\') ++at;
  return at;
}

// Where the string whose opening quote is just before `at` ends: the place of its closing quote,
// or the size of the text when it has none.
inline size_t string_end(std::string_view text, size_t at) {
  for (;;) {
    at = find_quote_or_backslash(text, at);
    if (at >= text.size() || text[at] == '"') return at;
    // The escaped character cannot end the string.
    at = std::min(at + 2, text.size());
  }
}

// Whether every byte is printable ASCII other than the quote and the backslash: the text of a
// JSON string that needs no escape.
inline bool is_plain_string_text(std::string_view text) {
  size_t at = 0;
  uint64_t bad = 0;
  for (; at + 8 <= text.size(); at += 8) {
    const uint64_t word = word_at(text.data() + at);
    bad |= (word & kHigh) | bytes_below(word, 0x20) | bytes_equal(word, 0x7f) | bytes_equal(word, '"') |
           bytes_equal(word, '\\');
  }
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    bad |= static_cast<uint64_t>(c < 0x20 || c > 0x7e || c == '"' || c == '\\');
  }
  return bad == 0;
}

}  // namespace corvel::json_bytes
