/*
 * Checks header text by scanning views, without copying or changing the characters. The length
 * helpers measure one piece at the start of a view and return 0 when there is none, which lets
 * is_media_type step over type and subtype and leave the rest to are_parameters. Bytes are made
 * unsigned before they index the table, since a negative char would read outside it.
 */
#include "runtime/scheme/header_syntax.h"

#include <glib.h>

#include <array>

namespace corvel::http_syntax {

namespace {

// Token characters by byte: a table, since every header name of every request is checked.
constexpr auto kTchars = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  // Sets both cases in one pass: for 'c' the second index is 2 + 'A', which is 'C'.
  for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
  for (const char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool is_tchar(char c) { return kTchars[static_cast<unsigned char>(c)]; }

bool is_ows(char c) { return c == ' ' || c == '\t'; }

// Length of the token at the start of `text` (0 when none).
size_t token_length(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && is_tchar(text[n])) ++n;
  return n;
}

// Length of the quoted string at the start of `text`, or 0 when it is not one.
size_t quoted_string_length(std::string_view text) {
  if (text.empty() || text[0] != '"') return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"') return i + 1;
    if (c == '\\') {
      // Steps onto the escaped byte so that an escaped quote does not end the string: "a\"b" with
      // its outer quotes measures 6. A backslash at the very end leaves the string unclosed.
      if (++i == text.size()) return 0;
      const auto escaped = static_cast<unsigned char>(text[i]);
      if (escaped != '\t' && (escaped < 0x20 || escaped == 0x7f)) return 0;
    } else if (c != '\t' && (c < 0x20 || c == 0x7f)) {
      return 0;
    }
  }
  return 0;
}

// Parses *( OWS ";" OWS [ parameter ] ) to the end of `text`.
bool are_parameters(std::string_view text) {
  size_t i = 0;
  auto skip_ows = [&] {
    while (i < text.size() && is_ows(text[i])) ++i;
  };
  while (true) {
    skip_ows();
    if (i == text.size()) return true;
    if (text[i] != ';') return false;
    ++i;
    skip_ows();
    const size_t name = token_length(text.substr(i));
    // The semicolon is already consumed, so the loop still advances; "a/b;;" passes this way.
    if (name == 0) continue;  // an empty parameter is allowed
    i += name;
    if (i == text.size() || text[i] != '=') return false;
    ++i;
    size_t value = token_length(text.substr(i));
    // A quote is not a token character, so the two forms can't be confused. An empty value needs
    // quotes: x="" passes with length 2, x= fails.
    if (value == 0) value = quoted_string_length(text.substr(i));
    if (value == 0) return false;
    i += value;
  }
}

}  // namespace

bool is_visible_ascii(std::string_view value) {
  for (char c : value) {
    // Bytes above 0x7f fail either way: below the space where char is signed, above the tilde
    // where it is unsigned.
    if (c != '\t' && (c < ' ' || c > '~')) return false;
  }
  return true;
}

bool is_token(std::string_view text) { return !text.empty() && token_length(text) == text.size(); }

bool is_field_value(std::string_view value) {
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    // Unlike is_visible_ascii, this lets bytes from 0x80 up through.
    if (c != '\t' && (c < 0x20 || c == 0x7f)) return false;
  }
  return true;
}

bool is_media_type(std::string_view text) {
  text = trim_ows(text);
  const size_t type = token_length(text);
  // For "text/html; charset=utf-8" type is 4 and the slash sits there; a space before the slash
  // fails.
  if (type == 0 || type == text.size() || text[type] != '/') return false;
  const std::string_view rest = text.substr(type + 1);
  const size_t subtype = token_length(rest);
  return subtype != 0 && are_parameters(rest.substr(subtype));
}

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && is_ows(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ows(text.back())) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // GLib's ASCII folding ignores the locale, so the result is the same on every system.
    if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
  }
  return true;
}

}  // namespace corvel::http_syntax
