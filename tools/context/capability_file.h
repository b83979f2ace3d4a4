#pragma once
// A capability file: which windows and webviews, from which page origins, get which
// permissions. Also the form of a capability written inline in the configuration.
#include <optional>
#include <string>
#include <vector>

#include "tools/context/json_document.h"
#include "tools/context/permission_catalogue.h"
#include "tools/context/shape.h"

namespace corvel::context {

// A value with the place and key it came from, for diagnostics after reading.
struct Located {
  std::string value;
  Place place;
  std::string key;
};

struct Capability {
  std::string file;
  Located identifier;
  Place place;  // of the whole capability
  std::string key;
  std::string description;
  bool local = true;
  std::vector<Located> remote_urls;
  std::vector<Located> windows;   // label globs
  std::vector<Located> webviews;  // label globs
  std::vector<Located> permissions;
  // Per entry of `permissions`, the scope values written with it (empty for a bare identifier).
  std::vector<ResolvedScope> permission_scopes;
  std::optional<std::vector<std::string>> platforms;
};

ShapeRef capability_shape(const PermissionCatalogue& catalogue);

// `node` has been checked against the capability shape.
Capability read_capability(const JsonNode& node, const std::string& file, const std::string& key);

}  // namespace corvel::context
