#include "engine/path/app_dirs.h"

#include <glib.h>

#include <optional>

namespace corvel::app_dirs {
namespace {

using Member = std::optional<std::filesystem::path> AppDirectoryPaths::*;

std::optional<std::filesystem::path> override_for(const Config& config, Member member) {
  const auto& entry = config.app.app_directories_override;
  if (!entry) return std::nullopt;
  if (auto* all = std::get_if<std::filesystem::path>(&entry->value)) return *all;
  return std::get<AppDirectoryPaths>(entry->value).*member;
}

EngineResult<std::filesystem::path> resolve(const Config& config, Member member, const char* base) {
  if (auto path = override_for(config, member)) return *path;
  if (!base || !*base || config.identifier.empty()) return fail(Error(Error::Kind::UnknownPath));
  return std::filesystem::path(base) / config.identifier;
}

}  // namespace

EngineResult<std::filesystem::path> app_config_dir(const Config& config) {
  return resolve(config, &AppDirectoryPaths::config, g_get_user_config_dir());
}
EngineResult<std::filesystem::path> app_data_dir(const Config& config) {
  return resolve(config, &AppDirectoryPaths::data, g_get_user_data_dir());
}
EngineResult<std::filesystem::path> app_local_data_dir(const Config& config) {
  return resolve(config, &AppDirectoryPaths::local_data, g_get_user_data_dir());
}
EngineResult<std::filesystem::path> app_cache_dir(const Config& config) {
  return resolve(config, &AppDirectoryPaths::cache, g_get_user_cache_dir());
}
EngineResult<std::filesystem::path> app_log_dir(const Config& config) {
  if (auto path = override_for(config, &AppDirectoryPaths::log)) return *path;
  auto local = app_local_data_dir(config);
  if (!local) return local;
  return *local / "logs";
}

}  // namespace corvel::app_dirs
