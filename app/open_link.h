#pragma once
// The product's links: the main window loads what a link names, and refusals are logged.
#include <string>

#include "engine/error.h"
#include "engine/instance/launch.h"

namespace nuvel {

// The hook for the compiled-in scheme and origins; an error when the build settings do not parse.
corvel::Result<corvel::OpenUrlHook, std::string> link_opener();

}  // namespace nuvel
