#pragma once
// Permission decisions the user made, kept per origin in a small text file of the application's
// data directory, one decision a line:
//
//   notifications https://auth.example.com allow
//   geolocation https://auth.example.com block
//
// Lines starting with "#" and blank lines are comments. The file is read as outside input: a line
// that does not read is reported, kept as it is, and written back unchanged.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/pending.h"

namespace corvel {

/// The kind of a permission by its name (permission_kind_name), or none.
std::optional<PermissionKind> permission_kind_named(std::string_view name);

/// Decisions per kind and origin.
class KeptPermissions {
 public:
  /// Reads the text; each line that does not read adds a message naming it to `problems`.
  static KeptPermissions parse(std::string_view text, std::vector<std::string>* problems = nullptr);
  /// Reads the file; a missing file has no decisions.
  static KeptPermissions load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);

  std::string text() const;
  /// Writes the file (replacing it at once, never half-written), creating its directory.
  bool save(const std::filesystem::path& file, std::string* error = nullptr) const;

  std::optional<bool> find(PermissionKind kind, const std::string& origin) const;
  void keep(PermissionKind kind, const std::string& origin, bool allowed);
  NotificationDecisions notifications() const;

 private:
  std::map<std::pair<PermissionKind, std::string>, bool> decisions_;
  std::vector<std::string> unread_;
};

/// Whether the text is an origin as the web engine writes one ("https://host[:port]").
bool reads_as_origin(std::string_view origin);

}  // namespace corvel
