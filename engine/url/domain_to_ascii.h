#pragma once
// A domain as DNS writes it: international names mapped and encoded by UTS #46 processing
// (through libidn2), ASCII names lower-cased.
//
// The URL standard asks for UTS #46 ToASCII with CheckHyphens, UseSTD3ASCIIRules and
// VerifyDnsLength off, CheckBidi and CheckJoiners on, nontransitional. libidn2 (2.3) gives that
// with IDN2_NONTRANSITIONAL, except that it also applies IDNA2008's rules:
//  - code points IDNA2008 disallows but UTS #46 allows (symbols such as U+2603) are refused;
//    such names are read again in transitional mode, which gives the same result for names
//    without a deviation character (sharp s, final sigma, the two joiners), and every label is
//    checked again on its own for the bidi and joiner rules. A name holding both such a symbol
//    and a deviation character stays refused;
//  - a non-ASCII label that starts or ends with "-", or has "--" in third and fourth place, is
//    refused (CheckHyphens acts as on), in every libidn2 mode;
//  - a non-ASCII label longer than 63 octets once encoded is refused (VerifyDnsLength acts as on
//    for labels).
// ASCII names never reach libidn2, as in browsers: "xn--" labels in them are not decoded.
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// `domain` is valid UTF-8. Nothing when the name is refused.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace corvel
