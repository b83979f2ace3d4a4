#pragma once
// UTF-8 repair: URL texts are read as browsers decode bytes, each invalid sequence as U+FFFD.
#include <string>
#include <string_view>

namespace corvel {

bool is_valid_utf8(std::string_view text);

// `text` unchanged when valid; otherwise each maximal invalid subpart replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace corvel
