#pragma once
// The percent-encode sets of URLs and percent-encoding over UTF-8 bytes. A byte in a set is
// written as "%XX" (upper-case hex); bytes outside it stay as they are.
#include <string>
#include <string_view>

namespace corvel {

enum class EncodeSet {
  C0Control,     // C0 controls and every byte above 0x7E
  Fragment,      // C0Control, space, ", <, >, `
  Query,         // C0Control, space, ", #, <, >
  SpecialQuery,  // Query and '
  Path,          // Query and ?, ^, `, {, }
  Userinfo,      // Path and /, :, ;, =, @, [ to ^, |
  Component,     // Userinfo and $ to &, +, ","
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, percent-encoding the bytes of `set`.
void percent_encode_into(std::string& out, std::string_view text, EncodeSet set);
std::string percent_encode(std::string_view text, EncodeSet set);

// "%XX" with two hex digits becomes that byte; every other byte, a lone "%" included, is kept.
std::string percent_decode(std::string_view text);

}  // namespace corvel
