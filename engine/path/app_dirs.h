#pragma once
// The application's own directories, each named after the configured identifier under the
// user's XDG base directories unless the configuration overrides them, and its resource
// directory beside the executable.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/config/config.h"
#include "engine/env.h"
#include "engine/error.h"
#include "engine/path/base_directory.h"

namespace corvel::app_dirs {

// What the directories are computed from.
struct Inputs {
  const Config& config;
  const Env& env;
  std::string package_name;  // the package of the application code, for the resource directory
};

EngineResult<std::filesystem::path> app_config_dir(const Inputs& in);
EngineResult<std::filesystem::path> app_data_dir(const Inputs& in);
EngineResult<std::filesystem::path> app_local_data_dir(const Inputs& in);
EngineResult<std::filesystem::path> app_cache_dir(const Inputs& in);
EngineResult<std::filesystem::path> app_log_dir(const Inputs& in);
EngineResult<std::filesystem::path> resource_dir(const Inputs& in);

// The directory of the kind, with `path` appended (for the resource kind, rebuilt so that it
// cannot leave the directory: the root becomes "_root_", ".." becomes "_up_").
EngineResult<std::filesystem::path> resolve(BaseDirectory directory, const std::optional<std::string>& path,
                                            const Inputs& in);

}  // namespace corvel::app_dirs
