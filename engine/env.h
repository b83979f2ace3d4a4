#pragma once
// What the process was started with: its arguments and the AppImage variables.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"

namespace corvel {

struct Env {
  std::vector<std::string> args;  // the first is the program path
  std::optional<std::string> appimage;
  std::optional<std::string> appdir;

  // Reads the process; warns when the AppImage variables are set outside an AppImage mount.
  static Env from_process();
};

// The canonical path of the running executable, recorded before `main` runs.
EngineResult<std::filesystem::path> current_exe();

// Access scopes; this build has none.
struct Scopes {};

}  // namespace corvel
