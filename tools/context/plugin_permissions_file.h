#pragma once
// The permission catalogue of an application's own plugin, as a file: its permissions (commands
// allowed and denied), its sets and its default set. Capabilities name them as "<plugin>:<name>".
#include <string>

#include "engine/ipc/authority.h"
#include "tools/context/json_document.h"
#include "tools/context/shape.h"

namespace corvel::context {

struct PluginPermissions {
  std::string plugin;  // the manifest key; commands are "plugin:<plugin>|<command>"
  Place plugin_place;
  Manifest manifest;
};

ShapeRef plugin_permissions_shape();

// The shape of a scope's two lists, {"allow": [...], "deny": [...]}.
ShapeRef scope_lists_shape(std::string description);
// Values of a node checked against `scope_value()`; nothing when the node is absent.
std::vector<AclValue> scope_values(const JsonNode* node);

// `node` has been checked against the shape.
PluginPermissions read_plugin_permissions(const JsonNode& node);

}  // namespace corvel::context
