#include "engine/json/quick_json.h"

#include "engine/json/json_bytes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#define RAPIDJSON_SSE2
#include <rapidjson/reader.h>

#include <glib.h>

namespace corvel {
namespace {

using json = nlohmann::json;

// The syntax check and the escapes are RapidJSON's. Numbers come as their text and are read as the
// library's reader reads them, since its types (unsigned, signed, floating) and its limits are
// what callers see. Strings are decoded in place, in a copy of the text: RapidJSON's reader then
// needs no stack of its own (the iterative one would grow that stack from a null pointer, which is
// undefined behaviour), and scans strings sixteen bytes at a time. Its recursion is held by
// kMaxDepth.
constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
// Deeper texts go to the library's reader, which keeps its own stack. Above what page input may
// hold (512 levels), far below what a thread's stack holds.
constexpr unsigned kMaxDepth = 600;

// Counts the open objects and arrays; false past the limit, which stops the reading.
class Depth {
 public:
  bool open() { return ++depth_ <= kMaxDepth; }
  bool close() {
    --depth_;
    return true;
  }

 private:
  unsigned depth_ = 0;
};

// A number as the library's reader types it: whole numbers without a sign as unsigned, with one
// as signed, either as floating point when out of range, the rest as floating point. A floating
// point number out of range is a fault there; here it is left to it.
template <typename Sink>
bool read_number(std::string_view text, Sink& sink) {
  const char* first = text.data();
  const char* last = first + text.size();
  const bool whole = text.find_first_of(".eE") == std::string_view::npos;
  if (whole && text.front() != '-') {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end == last) return sink.number_unsigned(value);
  } else if (whole) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end == last) return sink.number_integer(value);
  }
  double value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || !std::isfinite(value)) return false;
  return sink.number_float(value);
}

// RapidJSON writes a lone \uDC00..\uDFFF escape as its three UTF-8 bytes, which the library's
// reader refuses. Valid UTF-8 input never holds them, so they can only come from an escape.
bool holds_lone_surrogate(const char* text, size_t size) {
  const char* end = text + size;
  for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '\xED', end - at))); ++at) {
    if (end - at >= 2 && static_cast<unsigned char>(at[1]) >= 0xA0) return true;
  }
  return false;
}

// Bytes RapidJSON's reader would misread: NUL, which both readers take for the end of the input
// at different places, and 0x1A to 0x1F, which its vector scan of strings lets through although
// no JSON text may hold them unescaped.
bool misread_byte(unsigned char c) { return c == 0 || (c >= 0x1A && c <= 0x1F); }

// Whether the text holds only bytes RapidJSON reads as the library does, in strict UTF-8 (as the
// library's reader wants strings; JSON anywhere else is ASCII). Eight bytes at a time: most texts
// are ASCII without control characters.
bool readable_bytes(std::string_view text) {
  using json_bytes::kHigh;
  uint64_t high = 0;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    const uint64_t word = json_bytes::word_at(text.data() + at);
    high |= word;
    // Some byte below 0x20 (or a false alarm after one): look at each.
    if (json_bytes::bytes_below(word, 0x20)) {
      for (size_t i = at; i < at + 8; ++i) {
        if (misread_byte(static_cast<unsigned char>(text[i]))) return false;
      }
    }
  }
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (misread_byte(c)) return false;
    high |= c;
  }
  if ((high & kHigh) == 0) return true;
  return g_utf8_validate_len(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// RapidJSON hands numbers over as text (RawNumber) with the flags above; the typed calls must
// exist, and never come.
struct NumbersAsText {
  using Ch = char;
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
};

// Builds the value with the library's own tree builder, so repeated keys and nesting come out as
// its reader makes them.
class Builder : public NumbersAsText {
 public:
  explicit Builder(json& out) : dom_(out, false) {}

  bool Null() { return dom_.null(); }
  bool Bool(bool value) { return dom_.boolean(value); }
  bool RawNumber(const char* text, rapidjson::SizeType size, bool) {
    return read_number(std::string_view(text, size), *this);
  }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    if (holds_lone_surrogate(text, size)) return false;
    std::string value(text, size);
    return dom_.string(value);
  }
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    if (holds_lone_surrogate(text, size)) return false;
    std::string key(text, size);
    return dom_.key(key);
  }
  bool StartObject() { return depth_.open() && dom_.start_object(static_cast<std::size_t>(-1)); }
  bool EndObject(rapidjson::SizeType) { return depth_.close() && dom_.end_object(); }
  bool StartArray() { return depth_.open() && dom_.start_array(static_cast<std::size_t>(-1)); }
  bool EndArray(rapidjson::SizeType) { return depth_.close() && dom_.end_array(); }

  bool number_unsigned(uint64_t value) { return dom_.number_unsigned(value); }
  bool number_integer(int64_t value) { return dom_.number_integer(value); }
  bool number_float(double value) { return dom_.number_float(value, empty_); }

 private:
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  Depth depth_;
  const std::string empty_;
};

// The same checks without a value.
class Acceptor : public NumbersAsText {
 public:
  bool Null() { return true; }
  bool Bool(bool) { return true; }
  bool RawNumber(const char* text, rapidjson::SizeType size, bool) {
    return read_number(std::string_view(text, size), *this);
  }
  bool String(const char* text, rapidjson::SizeType size, bool) { return !holds_lone_surrogate(text, size); }
  bool Key(const char* text, rapidjson::SizeType size, bool) { return !holds_lone_surrogate(text, size); }
  bool StartObject() { return depth_.open(); }
  bool EndObject(rapidjson::SizeType) { return depth_.close(); }
  bool StartArray() { return depth_.open(); }
  bool EndArray(rapidjson::SizeType) { return depth_.close(); }

  bool number_unsigned(uint64_t) { return true; }
  bool number_integer(int64_t) { return true; }
  bool number_float(double) { return true; }

 private:
  Depth depth_;
};

template <typename Handler>
bool read(std::string_view text, Handler& handler) {
  if (text.empty() || !readable_bytes(text)) return false;
  // The copy ends in a NUL and room for one more block of the vector scans of strings and space,
  // which read whole aligned blocks.
  constexpr size_t kPadding = 16;
  alignas(16) char small[512];
  std::unique_ptr<char[]> large;
  char* copy = small;
  if (text.size() + 1 + kPadding > sizeof small) {
    large.reset(new char[text.size() + 1 + kPadding]);
    copy = large.get();
  }
  std::memcpy(copy, text.data(), text.size());
  std::memset(copy + text.size(), 0, 1 + kPadding);
  rapidjson::InsituStringStream stream(copy);
  rapidjson::Reader reader;
  return !reader.Parse<kFlags>(stream, handler).IsError();
}

}  // namespace

std::optional<json> quick_parse_json(std::string_view text) {
  json out;
  Builder builder(out);
  if (!read(text, builder)) return std::nullopt;
  return out;
}

bool quick_accept_json(std::string_view text) {
  Acceptor acceptor;
  return read(text, acceptor);
}

}  // namespace corvel
