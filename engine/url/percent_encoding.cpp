/*
 * Percent-encodes the bytes that a given part of a URL cannot hold, and decodes escapes back. The
 * encode sets build on each other: component contains userinfo, which contains path, which
 * contains query. Both directions work on bytes, so a non-ASCII UTF-8 character becomes one escape
 * per byte.
 */
#include "engine/url/percent_encoding.h"

namespace corvel {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool in_query(unsigned char c) { return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; }
bool in_path(unsigned char c) { return in_query(c) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}'; }
bool in_userinfo(unsigned char c) {
  return in_path(c) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
}

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) {
  // Comes before the switch, so controls, DEL and non-ASCII bytes are encoded in every set;
  // C0Control adds nothing to them.
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control: return false;
    case EncodeSet::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query: return in_query(c);
    case EncodeSet::SpecialQuery: return in_query(c) || c == '\'';
    case EncodeSet::Path: return in_path(c);
    case EncodeSet::Userinfo: return in_userinfo(c);
    // The range "$" to "&" takes in "%", so Component encodes existing escapes again ("%41"
    // becomes "%2541"); the other sets leave them alone.
    case EncodeSet::Component: return in_userinfo(c) || (c >= '$' && c <= '&') || c == '+' || c == ',';
  }
  return true;
}

void percent_encode_into(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (!in_encode_set(c, set)) {
      out += ch;
      continue;
    }
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
}

std::string percent_encode(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  percent_encode_into(out, text, set);
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as text: "%4" and "%zz" come out unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace corvel
