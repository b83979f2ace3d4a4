#pragma once
// Resolves the application's directories for one application; kept in managed state.
#include <filesystem>

#include "engine/app_handle.h"
#include "engine/error.h"

namespace corvel {

class PathResolver {
 public:
  explicit PathResolver(AppHandle app) : app_(std::move(app)) {}

  EngineResult<std::filesystem::path> app_config_dir() const;
  EngineResult<std::filesystem::path> app_data_dir() const;
  EngineResult<std::filesystem::path> app_local_data_dir() const;
  EngineResult<std::filesystem::path> app_cache_dir() const;
  EngineResult<std::filesystem::path> app_log_dir() const;

 private:
  AppHandle app_;
};

}  // namespace corvel
