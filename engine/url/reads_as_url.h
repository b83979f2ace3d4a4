#pragma once
// Whether a text is an absolute URL, for the checks every call makes on the addresses WebKit and
// the page give it. Remembers the last few texts of the calling thread.
#include <string_view>

namespace corvel {

bool reads_as_url(std::string_view text);

}  // namespace corvel
