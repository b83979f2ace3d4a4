/*
 * Describes the accepted form of a capability as a shape and reads a JSON node of that form into a
 * Capability. The shape check has to come first, because the reader converts values and follows
 * required members without testing them again. Values that later steps may complain about are
 * stored with their place and key, so errors found during access resolution can still point at the
 * source text.
 */
#include "tools/context/capability_file.h"

#include "tools/context/plugin_permissions_file.h"

namespace corvel::context {
namespace {

// get_ref throws on anything but a string, so the type has to be checked before this runs. The
// accepted characters must stay in step with the pattern given beside this function in
// capability_shape.
std::optional<std::string> identifier_problem(const nlohmann::json& value) {
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty()) return "a capability identifier cannot be empty";
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == ':' || c == '.';
    if (!ok) return "a capability identifier holds only letters, digits and -, _, :, . (found `" + text + "`)";
  }
  return std::nullopt;
}

// A missing node gives an empty list, which lets callers pass the result of find() directly. Keys
// carry the index of the item, counted from 0.
std::vector<Located> located_list(const JsonNode* node, const std::string& key) {
  std::vector<Located> out;
  if (!node) return out;
  for (size_t i = 0; i < node->items.size(); ++i) {
    const JsonNode& item = node->items[i];
    out.push_back({item.scalar.get<std::string>(), item.place, item_key(key, i)});
  }
  return out;
}

}  // namespace

// The permission names come from the catalogue, so it has to hold the plugins' permissions before
// this is called.
ShapeRef capability_shape(const PermissionCatalogue& catalogue) {
  // Works on a copy, since the notes and the noun have to be set before the shape is frozen as
  // shared and const. Both the bare and the scoped form then use that one shape.
  Shape permission = *names(catalogue.identifiers(), "A permission identifier: \"<plugin>:<permission>\".");
  permission.name_notes = catalogue.descriptions();
  permission.noun = "permission";
  const ShapeRef label_globs = array(text("A glob pattern (*, ?, [...]) matched against the whole label."));
  const ShapeRef name = std::make_shared<const Shape>(std::move(permission));
  const ShapeRef scoped = object({{"identifier", name, true},
                                  {"allow", array(scope_value("A value the commands admit, e.g. {\"path\": \"$HOME/**\"}."))},
                                  {"deny", array(scope_value("A value the commands refuse, whatever admits it."))}},
                                 "A permission with scope values its commands check.");
  return object(
      {
          {"$schema", text("Address of this file's JSON Schema, for editors.")},
          {"identifier", text("Unique name of the capability.", identifier_problem, "^[A-Za-z0-9_:.-]+$"), true},
          {"description", text("What the capability is for.")},
          {"local", boolean("Applies to pages the application serves itself (default true).")},
          {"remote",
           object({{"urls", array(text("A URL pattern, e.g. \"https://*.example.com/*\".")), true}},
                  "Remote pages the capability applies to.")},
          {"windows", label_globs},
          {"webviews", label_globs},
          {"permissions", array(one_of({name, scoped})), true},
          {"platforms", array(names({"linux", "macOS", "windows", "android", "iOS"}),
                              "Systems the capability applies to (default: all).")},
      },
      "A capability: which windows and webviews, from which pages, get which permissions.");
}

// Fields that are absent keep the defaults of Capability: `local` stays true and `platforms` stays
// unset. An empty `key` means the node is the root of its file.
Capability read_capability(const JsonNode& node, const std::string& file, const std::string& key) {
  Capability capability;
  capability.file = file;
  capability.place = node.place;
  capability.key = key;
  if (const JsonNode* identifier = node.find("identifier")) {
    capability.identifier = {identifier->scalar.get<std::string>(), identifier->place, child_key(key, "identifier")};
  }
  if (const JsonNode* description = node.find("description")) capability.description = description->scalar;
  if (const JsonNode* local = node.find("local")) capability.local = local->scalar.get<bool>();
  if (const JsonNode* remote = node.find("remote")) {
    capability.remote_urls = located_list(remote->find("urls"), child_key(child_key(key, "remote"), "urls"));
  }
  capability.windows = located_list(node.find("windows"), child_key(key, "windows"));
  capability.webviews = located_list(node.find("webviews"), child_key(key, "webviews"));
  if (const JsonNode* permissions = node.find("permissions")) {
    const std::string list_key = child_key(key, "permissions");
    for (size_t i = 0; i < permissions->items.size(); ++i) {
      const JsonNode& item = permissions->items[i];
      // A permission is either a bare string or an object with an `identifier`; in the first case
      // the item itself is the identifier. The key follows the same choice, so a diagnostic names
      // the member that holds the text.
      const JsonNode* identifier = item.is_object() ? item.find("identifier") : &item;
      capability.permissions.push_back(
          {identifier->scalar.get<std::string>(), identifier->place,
           item.is_object() ? child_key(item_key(list_key, i), "identifier") : item_key(list_key, i)});
      ResolvedScope scope;
      if (item.is_object()) scope = {scope_values(item.find("allow")), scope_values(item.find("deny"))};
      // Pushed for bare identifiers too, as an empty scope, so that index i means the same
      // permission in both lists. Resolver::grants pairs them by that index.
      capability.permission_scopes.push_back(std::move(scope));
    }
  }
  // Unset and empty differ later: access resolution takes unset as every system and an empty list
  // as none.
  if (const JsonNode* platforms = node.find("platforms")) {
    capability.platforms = platforms->to_json().get<std::vector<std::string>>();
  }
  return capability;
}

}  // namespace corvel::context
