#pragma once
// Whether a text is an absolute URL, as the invoke transports and the local-origin check read one.
#include <string_view>

namespace corvel {

// Strict GLib parsing; a text with an embedded NUL is never a URL.
bool is_absolute_url(std::string_view text);

}  // namespace corvel
