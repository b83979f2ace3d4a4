/*
 * Works out where an application keeps its configuration, data, cache, logs and resources. A
 * request for one of the app kinds first looks for a configured override and, without one, joins
 * the identifier to the user's base directory; logs instead fall back to a folder under the local
 * data directory. An override may begin with a base directory variable, in which case override_dir
 * calls back into resolve. Paths are only computed here: no directory is created, and failures
 * travel back as results, except that an executable path without a parent is fatal for the
 * resource directory.
 */
#include "engine/path/app_dirs.h"

#include <glib.h>

#include "engine/path/lexical_path.h"
#include "engine/path/user_dirs.h"
#include "runtime/fatal.h"

namespace corvel::app_dirs {
namespace {

using Path = std::filesystem::path;
using Member = std::optional<Path> AppDirectoryPaths::*;

// The resource kind keeps every component inside the directory.
std::string resource_relative(const std::string& path) {
  std::string out;
  for (const auto& part : lexical_path::components(path)) {
    using Kind = lexical_path::Component::Kind;
    if (part.kind == Kind::Current) continue;
    if (!out.empty()) out += '/';
    // Root and ".." turn into ordinary names, so nothing is left that could climb: "/etc/../x"
    // gives "_root_/etc/_up_/x".
    out += part.kind == Kind::Root ? "_root_" : part.kind == Kind::Parent ? "_up_" : part.name;
  }
  return out;
}

EngineResult<Path> executable_dir(const Env& env) {
  Path exe;
  // An AppImage runs from a temporary mount, so the location of the image file itself is used
  // instead of the binary's.
  if (env.appimage) {
    exe = *env.appimage;
  } else {
    auto current = current_exe();
    if (!current) return fail(std::move(current).error());
    exe = *current;
  }
  // An empty path or a bare "/" names no file, so there is no directory to take from it.
  if (!exe.has_relative_path()) return fail(Error(Error::Kind::NoParent));
  return exe.parent_path();
}

// One configured override path made into a directory.
EngineResult<Path> override_dir(const Path& configured, const Inputs& in) {
  const std::string text = configured.string();
  auto fault = [&](const std::string& cause) -> EngineResult<Path> {
    return fail(Error(Error::Kind::InvalidAppDirectoriesOverride, {text, cause}));
  };
  auto parts = lexical_path::components(text);
  if (!parts.empty() && parts[0].kind == lexical_path::Component::Kind::Normal && parts[0].name.starts_with("$")) {
    auto base = base_directory_from_variable(parts[0].name);
    if (!base) return fault("unknown base directory variable `" + parts[0].name + "`");
    // Resolving an app kind here would look up the overrides again and could lead straight back to
    // this function without end.
    if (is_app_directory(*base)) return fault("`" + parts[0].name + "` refers to an app directory, which is what is being overridden");
    std::string rest;
    // Past the first piece only names and ".." can occur, because components yields a root or "."
    // at the start alone. "$DATA/../x" leaves "../x", and with /home/u/.local/share as the data
    // directory the result is /home/u/.local/x.
    for (size_t i = 1; i < parts.size(); ++i) rest = lexical_path::append(rest, parts[i].kind == lexical_path::Component::Kind::Parent ? ".." : parts[i].name);
    // The resource kind rewrites the rest before appending it, so "$RESOURCE/../x" ends in
    // "_up_/x".
    auto resolved = resolve(*base, rest.empty() ? std::nullopt : std::optional<std::string>(rest), in);
    if (!resolved) return fault(resolved.error().to_string());
    return Path(lexical_path::normalize_lexically(resolved->string()));
  }
  // An absolute override is returned exactly as configured. A relative one starts from the
  // executable's directory and is normalised: "../data" for /opt/app/bin/run becomes
  // /opt/app/data.
  if (lexical_path::is_absolute(text)) return configured;
  auto dir = executable_dir(in.env);
  if (!dir) return fault(dir.error().to_string());
  return Path(lexical_path::normalize_lexically(lexical_path::append(dir->string(), text)));
}

// The override that applies to this kind, made into a directory; nothing when none applies.
std::optional<EngineResult<Path>> overridden(const Inputs& in, Member member,
                                             const char* shared_suffix) {
  const auto& entry = in.config.app.app_directories_override;
  if (!entry) return std::nullopt;
  if (auto* all = std::get_if<Path>(&entry->value)) {
    auto dir = override_dir(*all, in);
    // When one path serves all kinds, cache and logs get a folder of their own in it, while
    // config, data and local data share the path itself.
    if (dir && shared_suffix) return EngineResult<Path>(*dir / shared_suffix);
    return dir;
  }
  const auto& own = std::get<AppDirectoryPaths>(entry->value).*member;
  // With separate paths per kind, a kind left unset keeps its default location.
  if (!own) return std::nullopt;
  return override_dir(*own, in);
}

EngineResult<Path> app_dir(const Inputs& in, Member member, BaseDirectory base,
                           const char* shared_suffix = nullptr) {
  // An override that cannot be resolved is returned as an error; the default directory is not
  // tried in its place.
  if (auto dir = overridden(in, member, shared_suffix)) return std::move(*dir);
  // Joining an empty identifier would give the base directory shared by all applications.
  // Overrides do not need the identifier, so they are handled before this check.
  if (in.config.identifier.empty()) return fail(Error(Error::Kind::UnknownPath));
  auto home = user_dirs::user_directory(base);
  if (!home) return home;
  return *home / in.config.identifier;
}

}  // namespace

EngineResult<Path> app_config_dir(const Inputs& in) {
  return app_dir(in, &AppDirectoryPaths::config, BaseDirectory::Config);
}
EngineResult<Path> app_data_dir(const Inputs& in) {
  return app_dir(in, &AppDirectoryPaths::data, BaseDirectory::Data);
}
EngineResult<Path> app_local_data_dir(const Inputs& in) {
  return app_dir(in, &AppDirectoryPaths::local_data, BaseDirectory::LocalData);
}
EngineResult<Path> app_cache_dir(const Inputs& in) {
  return app_dir(in, &AppDirectoryPaths::cache, BaseDirectory::Cache, "caches");
}
EngineResult<Path> app_log_dir(const Inputs& in) {
  if (auto dir = overridden(in, &AppDirectoryPaths::log, "logs")) return std::move(*dir);
  // The local data directory may have an override of its own: local_data set to /srv/a, with no
  // log path, puts the logs in /srv/a/logs.
  auto local = app_local_data_dir(in);
  if (!local) return local;
  return *local / "logs";
}

// Tries the lib directory next to the executable's own directory, then usr/lib inside the AppDir,
// then the system's /usr/lib. Only the first is checked for existence; the other two are returned
// as built.
EngineResult<Path> resource_dir(const Inputs& in) {
  auto exe = current_exe();
  if (!exe) return fail(std::move(exe).error());
  if (!exe->has_relative_path()) fatal("failed to get exe directory");
  Path dir = exe->parent_path();
  std::error_code error;
  Path beside = dir / ".." / "lib" / in.package_name;
  // With the error_code overloads a file system failure does not throw but moves on to the next
  // candidate. For /opt/x/bin/run this tests /opt/x/bin/../lib/ plus the package name, and
  // canonical then removes the ".." and any symbolic links.
  if (std::filesystem::exists(beside, error)) {
    Path canonical = std::filesystem::canonical(beside, error);
    if (!error) return canonical;
  }
  if (in.env.appdir) return Path(*in.env.appdir + "/usr/lib/" + in.package_name);
  return Path("/usr/lib/" + in.package_name);
}

EngineResult<Path> resolve(BaseDirectory directory, const std::optional<std::string>& path, const Inputs& in) {
  EngineResult<Path> base = [&]() -> EngineResult<Path> {
    switch (directory) {
      case BaseDirectory::Resource: return resource_dir(in);
      case BaseDirectory::AppConfig: return app_config_dir(in);
      case BaseDirectory::AppData: return app_data_dir(in);
      case BaseDirectory::AppLocalData: return app_local_data_dir(in);
      case BaseDirectory::AppCache: return app_cache_dir(in);
      case BaseDirectory::AppLog: return app_log_dir(in);
      default: return user_dirs::user_directory(directory);
    }
  }();
  // Without a path the directory is returned as it is, whereas an empty path goes on to append and
  // gains a trailing separator.
  if (!base || !path) return base;
  std::string relative = directory == BaseDirectory::Resource ? resource_relative(*path) : *path;
  return Path(lexical_path::append(base->string(), relative));
}

}  // namespace corvel::app_dirs
