#pragma once
// The application's own directories, each named after the configured identifier under the
// user's XDG base directories, unless the configuration overrides them.
#include <filesystem>

#include "engine/config/config.h"
#include "engine/error.h"

namespace corvel::app_dirs {

EngineResult<std::filesystem::path> app_config_dir(const Config& config);
EngineResult<std::filesystem::path> app_data_dir(const Config& config);
EngineResult<std::filesystem::path> app_local_data_dir(const Config& config);
EngineResult<std::filesystem::path> app_cache_dir(const Config& config);
EngineResult<std::filesystem::path> app_log_dir(const Config& config);

}  // namespace corvel::app_dirs
