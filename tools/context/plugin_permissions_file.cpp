/*
 * Defines the shape of a plugin's permission file and turns a parsed file of that shape into a
 * manifest. The node must fit the shape before it is read, because the reader takes required keys
 * and value types for granted. read_plugin_permissions() walks the tree from the top, and small
 * helpers turn absent optional keys into empty values.
 */
#include "tools/context/plugin_permissions_file.h"

namespace corvel::context {
namespace {

// Returns nothing for an acceptable name, otherwise the message: "allow-echo" passes, "Allow" is
// refused at its first letter. A ":" is refused too, which matters because the permission
// catalogue splits identifiers at the last one. The value must be a string, since get_ref throws
// on another type.
std::optional<std::string> name_problem(const nlohmann::json& value) {
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return "a name cannot be empty";
  for (char c : text) {
    // The same rule as the pattern "^[a-z0-9_-]+$" passed beside this function in the shape below;
    // the two have to change together.
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
      return "a name holds only lower-case letters, digits, - and _ (found `" + text + "`)";
    }
  }
  return std::nullopt;
}

// An absent key reads as an empty list; an item that is not a string makes get() throw.
std::vector<std::string> strings(const JsonNode* node) {
  return node ? node->to_json().get<std::vector<std::string>>() : std::vector<std::string>{};
}

std::string string_or(const JsonNode* node, std::string fallback) {
  return node ? node->scalar.get<std::string>() : fallback;
}

PermissionSet read_set(const JsonNode& node, std::string identifier) {
  return {std::move(identifier), string_or(node.find("description"), ""), strings(node.find("permissions"))};
}

}  // namespace

ShapeRef scope_lists_shape(std::string description) {
  return object({{"allow", array(scope_value("A value the command admits."))},
                 {"deny", array(scope_value("A value the command refuses, whatever admits it."))}},
                std::move(description));
}

std::vector<AclValue> scope_values(const JsonNode* node) {
  std::vector<AclValue> out;
  if (!node) return out;
  // value() counts on a successful conversion, so the items must already have met the scope_value
  // shape.
  for (const JsonNode& item : node->items) out.push_back(AclValue::from_json(item.to_json()).value());
  return out;
}

ShapeRef plugin_permissions_shape() {
  const ShapeRef set_members = array(text("A permission of this plugin by name, or of another in full."));
  const ShapeRef commands = array(text("A command name of the plugin."));
  // "plugin", "identifier" and "commands" carry a trailing true, and the reader dereferences them
  // without a null test. Dropping that mark from one of them means adding a test there.
  return object(
      {
          {"$schema", text("Address of this file's JSON Schema, for editors.")},
          {"plugin", text("The plugin's name, as pages address it: \"plugin:<name>|<command>\".", name_problem,
                          "^[a-z0-9_-]+$"),
           true},
          {"default",
           object({{"description", text()}, {"permissions", set_members, true}},
                  "The set a capability grants with \"<plugin>:default\".")},
          {"permissions",
           array(object({{"identifier", text("e.g. \"allow-echo\".", name_problem, "^[a-z0-9_-]+$"), true},
                         {"description", text()},
                         {"commands", object({{"allow", commands}, {"deny", commands}}), true},
                         {"scope", scope_lists_shape("Values the commands' bodies check, e.g. paths.")}}))},
          {"sets",
           array(object({{"identifier", text({}, name_problem, "^[a-z0-9_-]+$"), true},
                         {"description", text()},
                         {"permissions", set_members, true}}))},
      },
      "The permissions of an application plugin.");
}

PluginPermissions read_plugin_permissions(const JsonNode& node) {
  PluginPermissions out;
  const JsonNode* plugin = node.find("plugin");
  out.plugin = plugin->scalar.get<std::string>();
  out.plugin_place = plugin->place;
  // The file gives this set no identifier, so the fixed name "default" is supplied here.
  if (const JsonNode* defaults = node.find("default")) out.manifest.default_permission = read_set(*defaults, "default");
  if (const JsonNode* permissions = node.find("permissions")) {
    for (const JsonNode& item : permissions->items) {
      Permission permission;
      permission.identifier = item.find("identifier")->scalar.get<std::string>();
      if (const JsonNode* description = item.find("description")) permission.description = description->scalar;
      const JsonNode* commands = item.find("commands");
      permission.commands_allow = strings(commands->find("allow"));
      permission.commands_deny = strings(commands->find("deny"));
      // Without "scope" both lists keep their initial state; with it, a missing "allow" or "deny"
      // becomes an empty list.
      if (const JsonNode* scope = item.find("scope")) {
        permission.scope_allow = scope_values(scope->find("allow"));
        permission.scope_deny = scope_values(scope->find("deny"));
      }
      // emplace keeps the first entry when an identifier repeats, so a later duplicate does not
      // replace it; the sets below behave alike.
      out.manifest.permissions.emplace(permission.identifier, permission);
    }
  }
  if (const JsonNode* sets = node.find("sets")) {
    for (const JsonNode& item : sets->items) {
      PermissionSet set = read_set(item, item.find("identifier")->scalar.get<std::string>());
      out.manifest.permission_sets.emplace(set.identifier, set);
    }
  }
  return out;
}

}  // namespace corvel::context
