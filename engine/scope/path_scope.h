#pragma once
// Which file-system paths a command may act on. Patterns come from the access entries that
// admitted the call (`{"path": "$HOME/Documents/**"}` or a bare string), with "$NAME" standing for
// a standard directory; paths the user chose in a dialog are admitted by the application's
// `Scopes` for the rest of the run. A denied pattern wins over everything that admits a path.
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"

namespace corvel {

class PathResolver;

/// One scope value of a path-taking command: a path pattern. `*` and `?` match within one name,
/// `**` any number of names.
struct ScopePath {
  std::string path;
};
void from_json(const nlohmann::json& json, ScopePath& out);

/// Whether `path` (absolute, normalised) matches `pattern` (absolute, variables resolved).
bool path_matches(const std::string& pattern, const std::string& path);

/// The pattern with its leading "$NAME" variable resolved; an unknown variable is an error.
EngineResult<std::string> resolve_scope_pattern(const std::string& pattern, const PathResolver* resolver);

/// An absolute path from a page, normalised: symbolic links resolved for the part that exists, so a
/// link cannot lead out of a scope. Relative paths, empty ones and those holding NUL are refused.
EngineResult<std::string> checked_absolute_path(const std::string& path);

/// Paths granted at run time (chosen in a dialog): a file by itself, a folder with what is under it.
class GrantedPaths {
 public:
  void grant_file(const std::string& path);
  void grant_folder(const std::string& path);
  bool admits(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> files_;
  std::set<std::string> folders_;
};

/// The decision for one call: denied patterns first, then allowed patterns, then granted paths.
bool scope_admits(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
                  const GrantedPaths* granted, const std::string& path);

}  // namespace corvel
