#pragma once
// Whether a text WebKit reports is an absolute URL the engine's handlers can be given.
#include <glib.h>

namespace corvel {

inline bool parses_as_url(const char* text) {
  return text && g_uri_is_valid(text, GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
}

}  // namespace corvel
