/*
 * Answers directory requests by gathering the configuration, the environment and the crate name
 * into one Inputs and passing it to the matching app_dirs function. The public methods all go
 * through with_inputs, which owns the environment copy for the length of the call.
 */
#include "engine/path/path_resolver.h"

#include "engine/config/package_info.h"
#include "engine/env.h"
#include "engine/path/app_dirs.h"

namespace corvel {

namespace {
// Inputs refers to the local environment copy instead of owning it, so whatever the callback
// returns must not point into its argument. The callbacks below return paths by value.
template <class F>
auto with_inputs(const AppHandle& app, F&& compute) {
  auto managed = app.try_state<Env>();
  // An application that has no managed Env is served with a default-constructed one instead of
  // failing.
  Env env = managed ? *managed : Env{};
  return compute(app_dirs::Inputs{app.config(), env, app.package_info().crate_name});
}
}  // namespace

EngineResult<std::filesystem::path> PathResolver::resource_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::resource_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::app_config_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::app_config_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::app_data_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::app_data_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::app_local_data_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::app_local_data_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::app_cache_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::app_cache_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::app_log_dir() const {
  return with_inputs(app_, [](const auto& in) { return app_dirs::app_log_dir(in); });
}
EngineResult<std::filesystem::path> PathResolver::resolve(BaseDirectory directory,
                                                          const std::optional<std::string>& path) const {
  return with_inputs(app_, [&](const auto& in) { return app_dirs::resolve(directory, path, in); });
}

}  // namespace corvel
