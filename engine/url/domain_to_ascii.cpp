#include "engine/url/domain_to_ascii.h"

#include <idn2.h>

#include <string>

namespace corvel {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

// ß, final sigma and the two joiners: the code points transitional processing maps differently.
bool has_deviation_character(std::string_view text) {
  for (std::string_view deviation : {"\u00DF", "\u03C2", "\u200C", "\u200D"}) {
    if (text.find(deviation) != std::string_view::npos) return true;
  }
  return false;
}

bool is_idna2008_only_refusal(int rc) {
  switch (rc) {
    case IDN2_DISALLOWED:
    case IDN2_UNASSIGNED:
    case IDN2_CONTEXTO:
    case IDN2_CONTEXTO_NO_RULE:
      return true;
    default:
      return false;
  }
}

std::optional<std::string> to_ascii(const std::string& input, int flags, int& rc) {
  char* output = nullptr;
  rc = idn2_to_ascii_8z(input.c_str(), &output, flags);
  if (rc != IDN2_OK) return std::nullopt;
  std::string out(output);
  idn2_free(output);
  return out;
}

// The transitional pass checks no label against the bidi rule. Each label is checked again on
// its own, refused only for what nontransitional processing refuses beyond IDNA2008's additions.
bool labels_pass_nontransitional_checks(const std::string& ascii) {
  char* unicode = nullptr;
  if (idn2_to_unicode_8z8z(ascii.c_str(), &unicode, 0) != IDN2_OK) return false;
  const std::string text(unicode);
  idn2_free(unicode);
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('.', start);
    if (end == std::string::npos) end = text.size();
    const std::string label = text.substr(start, end - start);
    int rc = 0;
    if (!is_ascii(label) && !to_ascii(label, IDN2_NONTRANSITIONAL, rc) && !is_idna2008_only_refusal(rc)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // An ASCII name is only lower-cased, "xn--" labels included, as browsers read it.
  if (is_ascii(domain)) {
    std::string out(domain);
    for (char& c : out) c = ascii_lower(c);
    return out;
  }
  // A NUL would end the text libidn2 reads; the name is refused for holding it anyway.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(domain);
  int rc = 0;
  if (auto out = to_ascii(input, IDN2_NONTRANSITIONAL, rc)) return out;
  // libidn2's nontransitional mode adds IDNA2008's code point rules to UTS #46 processing, so
  // it refuses symbols ("\u2603") that browsers accept. Its transitional mode applies the
  // UTS #46 table alone, and gives the same name unless the name holds a deviation character.
  if (!is_idna2008_only_refusal(rc) || has_deviation_character(input)) return std::nullopt;
  auto out = to_ascii(input, IDN2_TRANSITIONAL, rc);
  if (!out || !labels_pass_nontransitional_checks(*out)) return std::nullopt;
  return out;
}

}  // namespace corvel
