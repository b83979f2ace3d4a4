#pragma once
// What the process was started with: its arguments and the AppImage variables.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/scope/path_scope.h"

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

/// Scopes the application holds at run time: the paths the user chose in the engine's dialogs,
/// which path-taking commands admit besides what their access entries' scopes admit.
struct Scopes {
  std::shared_ptr<GrantedPaths> paths = std::make_shared<GrantedPaths>();
};

}  // namespace corvel
