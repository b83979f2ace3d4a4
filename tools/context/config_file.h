#pragma once
// The application configuration file: product name, version, identifier, windows, security,
// build and bundle sections, and plugin settings.
#include <vector>

#include "engine/config/config.h"
#include "tools/context/capability_file.h"
#include "tools/context/json_document.h"
#include "tools/context/permission_catalogue.h"
#include "tools/context/shape.h"

namespace corvel::context {

ShapeRef config_shape(const PermissionCatalogue& catalogue);

struct ConfigFile {
  Config config;
  std::vector<Located> capability_references;  // security.capabilities given by identifier
  std::vector<Capability> inline_capabilities;  // security.capabilities written in place
};

// `node` has been checked against the configuration shape.
ConfigFile read_config(const JsonNode& node, const std::string& file);

}  // namespace corvel::context
