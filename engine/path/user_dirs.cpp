/*
 * Maps the user-level directory kinds to paths, mostly by asking GLib, and reads the environment
 * directly for the runtime and executable directories. A kind without a usable value ends in
 * UnknownPath. The paths are not checked for existence.
 */
#include "engine/path/user_dirs.h"

#include <glib.h>

#include <cstdlib>
#include <optional>

namespace corvel::user_dirs {

namespace {
using Path = std::filesystem::path;

// GLib returns null for a special directory that is not configured. Building a path from null is
// undefined behaviour, so null and the empty string both become an error here.
EngineResult<Path> known(const char* path) {
  if (!path || !*path) return fail(Error(Error::Kind::UnknownPath));
  return Path(path);
}

EngineResult<Path> special(GUserDirectory directory) { return known(g_get_user_special_dir(directory)); }

// An XDG variable counts only when it holds an absolute path.
std::optional<Path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // Unset, empty and relative values all count as absent: with XDG_BIN_HOME=bin the executable
  // directory stays ~/.local/bin.
  if (!value || !g_path_is_absolute(value)) return std::nullopt;
  return Path(value);
}
}  // namespace

EngineResult<Path> user_directory(BaseDirectory directory) {
  switch (directory) {
    case BaseDirectory::Audio: return special(G_USER_DIRECTORY_MUSIC);
    case BaseDirectory::Document: return special(G_USER_DIRECTORY_DOCUMENTS);
    case BaseDirectory::Download: return special(G_USER_DIRECTORY_DOWNLOAD);
    case BaseDirectory::Picture: return special(G_USER_DIRECTORY_PICTURES);
    case BaseDirectory::Public: return special(G_USER_DIRECTORY_PUBLIC_SHARE);
    case BaseDirectory::Video: return special(G_USER_DIRECTORY_VIDEOS);
    case BaseDirectory::Desktop: return special(G_USER_DIRECTORY_DESKTOP);
    case BaseDirectory::Template: return special(G_USER_DIRECTORY_TEMPLATES);
    case BaseDirectory::Cache: return known(g_get_user_cache_dir());
    case BaseDirectory::Config: return known(g_get_user_config_dir());
    // Both kinds share one directory, so an application's data and local data coincide unless the
    // configuration separates them.
    case BaseDirectory::Data:
    case BaseDirectory::LocalData: return known(g_get_user_data_dir());
    // Fonts are placed below the data directory: ~/.local/share gives ~/.local/share/fonts.
    case BaseDirectory::Font: return Path(g_get_user_data_dir()) / "fonts";
    case BaseDirectory::Home: return known(g_get_home_dir());
    case BaseDirectory::Temp: return known(g_get_tmp_dir());
    // GLib falls back to the cache directory; a desktop without a runtime directory has none.
    case BaseDirectory::Runtime: {
      auto runtime = absolute_env("XDG_RUNTIME_DIR");
      if (!runtime) return fail(Error(Error::Kind::UnknownPath));
      return *runtime;
    }
    case BaseDirectory::Executable: {
      if (auto bin = absolute_env("XDG_BIN_HOME")) return *bin;
      auto home = known(g_get_home_dir());
      if (!home) return home;
      return *home / ".local" / "bin";
    }
    // Reached by the resource and app kinds, which app_dirs computes itself before it would turn
    // to this function.
    default: return fail(Error(Error::Kind::UnknownPath));
  }
}

}  // namespace corvel::user_dirs
