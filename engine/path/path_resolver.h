#pragma once
// Resolves the application's and the user's directories for one application; kept in managed
// state. Nothing is cached: every call reads the environment and configuration again.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/app_handle.h"
#include "engine/error.h"
#include "engine/path/base_directory.h"

namespace corvel {

class PathResolver {
 public:
  explicit PathResolver(AppHandle app) : app_(std::move(app)) {}

  EngineResult<std::filesystem::path> resource_dir() const;
  EngineResult<std::filesystem::path> app_config_dir() const;
  EngineResult<std::filesystem::path> app_data_dir() const;
  EngineResult<std::filesystem::path> app_local_data_dir() const;
  EngineResult<std::filesystem::path> app_cache_dir() const;
  EngineResult<std::filesystem::path> app_log_dir() const;
  // The directory of the kind with `path` appended.
  EngineResult<std::filesystem::path> resolve(BaseDirectory directory, const std::optional<std::string>& path) const;

 private:
  AppHandle app_;
};

}  // namespace corvel
