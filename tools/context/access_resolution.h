#pragma once
// From capabilities to the tables the runtime authority holds: for each command, the entries
// that allow it and those that deny it, with the windows, webviews and page origins they cover.
#include <string>
#include <vector>

#include "engine/ipc/authority.h"
#include "tools/context/capability_file.h"
#include "tools/context/diagnostic.h"
#include "tools/context/permission_catalogue.h"

namespace corvel::context {

struct AccessInput {
  const PermissionCatalogue* catalogue = nullptr;
  std::vector<Capability> capabilities;      // from files, then inline ones from the configuration
  // The configuration's list of capabilities in force: when it has any entry, only those named
  // there and those written inline in it are in force.
  bool listed = false;
  std::vector<Located> references;
  std::string config_file;                   // where the references are written
  std::vector<std::string> window_labels;    // of the configured windows
};

ResolvedTables resolve_access_tables(const AccessInput& input, Diagnostics& diagnostics);

// What is wrong with a label glob, or nothing: a bracket that never closes, or a character no
// label holds outside of a bracket class.
std::optional<std::string> glob_problem(const std::string& glob);

}  // namespace corvel::context
