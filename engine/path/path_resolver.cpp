#include "engine/path/path_resolver.h"

#include "engine/path/app_dirs.h"

namespace corvel {

EngineResult<std::filesystem::path> PathResolver::app_config_dir() const {
  return app_dirs::app_config_dir(app_.config());
}
EngineResult<std::filesystem::path> PathResolver::app_data_dir() const { return app_dirs::app_data_dir(app_.config()); }
EngineResult<std::filesystem::path> PathResolver::app_local_data_dir() const {
  return app_dirs::app_local_data_dir(app_.config());
}
EngineResult<std::filesystem::path> PathResolver::app_cache_dir() const {
  return app_dirs::app_cache_dir(app_.config());
}
EngineResult<std::filesystem::path> PathResolver::app_log_dir() const { return app_dirs::app_log_dir(app_.config()); }

}  // namespace corvel
