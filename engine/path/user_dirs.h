#pragma once
// The user's standard directories from the XDG base-directory and user-directory conventions.
#include <filesystem>

#include "engine/error.h"
#include "engine/path/base_directory.h"

namespace corvel::user_dirs {

// Every kind but the resource and application directories; `UnknownPath` where the desktop
// defines none.
EngineResult<std::filesystem::path> user_directory(BaseDirectory directory);

}  // namespace corvel::user_dirs
