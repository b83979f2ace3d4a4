/*
 * Parses or checks JSON text in two stages: the quick reader gets the first try, and the library's
 * reader decides whatever the quick one declines. Event reading goes straight to the library,
 * since the quick reader offers no events.
 */
#include "engine/json/json_text.h"

#include <cstddef>
#include <iterator>

#include "engine/json/quick_json.h"

namespace corvel {
namespace {

// A pointer into the text under a type of this file's own, so that the library's reader is
// compiled for this file alone.
struct TextIterator {
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* at;

  reference operator*() const { return *at; }
  TextIterator& operator++() {
    ++at;
    return *this;
  }
  TextIterator operator++(int) {
    TextIterator before = *this;
    ++at;
    return before;
  }
  bool operator==(const TextIterator& other) const { return at == other.at; }
  bool operator!=(const TextIterator& other) const { return at != other.at; }
};

TextIterator begin_of(std::string_view text) { return {text.data()}; }
// The end comes from the size, so the text needs no closing NUL.
TextIterator end_of(std::string_view text) { return {text.data() + text.size()}; }

}  // namespace

nlohmann::json parse_json_text(std::string_view text) {
  // An empty answer means undecided, not faulty; the general reader then gives the value or
  // throws.
  if (std::optional<nlohmann::json> quick = quick_parse_json(text)) return std::move(*quick);
  return parse_json_text_generally(text);
}

nlohmann::json parse_json_text_generally(std::string_view text) { return nlohmann::json::parse(begin_of(text), end_of(text)); }

bool is_json_text(std::string_view text) {
  // Only true is final here; false still needs the library's verdict.
  if (quick_accept_json(text)) return true;
  return nlohmann::json::accept(begin_of(text), end_of(text));
}

bool sax_parse_json_text(std::string_view text, nlohmann::json_sax<nlohmann::json>& handler) {
  return nlohmann::json::sax_parse(begin_of(text), end_of(text), &handler);
}

}  // namespace corvel
