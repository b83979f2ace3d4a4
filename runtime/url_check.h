#pragma once
// Whether a text WebKit reports is an absolute URL the engine's handlers can be given.
#include "engine/url/reads_as_url.h"

namespace corvel {

inline bool parses_as_url(const char* text) { return text && reads_as_url(text); }

}  // namespace corvel
