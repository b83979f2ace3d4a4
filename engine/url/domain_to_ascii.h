#pragma once
// A domain as DNS writes it: international names mapped and encoded by UTS #46 processing
// (through libidn2), ASCII names lower-cased.
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// `domain` is valid UTF-8. Nothing when the name is refused.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace corvel
