/*
 * Flattens plugin manifests into one sorted list of permission identifiers and resolves an
 * identifier into the commands and scope values it grants. The constructor builds the list once;
 * lookups search it, and expansion uses it to prove that a name exists before reading the
 * manifests. expand() starts a depth-first walk in expand_into(), which follows sets into their
 * members and gathers what the permissions hold into a single result.
 */
#include "tools/context/permission_catalogue.h"

#include <algorithm>

namespace corvel::context {

std::string command_key(const std::string& manifest, const std::string& command) {
  const std::string plugin = manifest.rfind("core:", 0) == 0 ? manifest.substr(5) : manifest;
  return "plugin:" + plugin + "|" + command;
}

PermissionCatalogue::PermissionCatalogue(std::map<std::string, Manifest> manifests)
    : manifests_(std::move(manifests)) {
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& [key, manifest] : manifests_) {
    if (manifest.default_permission) all.emplace_back(key + ":default", manifest.default_permission->description);
    for (const auto& [name, permission] : manifest.permissions) {
      all.emplace_back(key + ":" + name, permission.description.value_or(""));
    }
    for (const auto& [name, set] : manifest.permission_sets) all.emplace_back(key + ":" + name, set.description);
  }
  // Sorting pairs keeps each description with its identifier and gives the order that the binary
  // search in knows() needs. The two vectors are then filled in step, so one index serves both.
  std::sort(all.begin(), all.end());
  for (auto& [identifier, description] : all) {
    identifiers_.push_back(identifier);
    descriptions_.push_back(description);
  }
}

bool PermissionCatalogue::knows(const std::string& identifier) const {
  return std::binary_search(identifiers_.begin(), identifiers_.end(), identifier);
}

// The manifest key is everything before the last ":"; names hold no ":".
std::optional<PermissionCatalogue::Split> PermissionCatalogue::split(const std::string& identifier) const {
  // "core:window:allow-set-title" gives "core:window" and "allow-set-title". An empty half, as in
  // ":x" or "x:", gives nothing, and so does a key without a manifest.
  const size_t colon = identifier.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == identifier.size()) return std::nullopt;
  Split out{identifier.substr(0, colon), identifier.substr(colon + 1)};
  if (!manifests_.count(out.manifest)) return std::nullopt;
  return out;
}

bool PermissionCatalogue::expand_into(const std::string& identifier, GrantedCommands& out,
                                      std::vector<std::string>& path, std::string& problem) const {
  // `path` holds the sets being opened now, not all those seen, so two sets may share a member,
  // whose commands are then added twice. Without this check a set that reaches itself would
  // recurse without end.
  if (std::find(path.begin(), path.end(), identifier) != path.end()) {
    problem = "the permission sets name each other in a circle through `" + identifier + "`";
    return false;
  }
  auto parts = split(identifier);
  // The at() calls below rely on this check, as they throw on a missing key.
  if (!parts || !knows(identifier)) {
    problem = path.empty() ? "unknown permission `" + identifier + "`"
                           : "`" + path.back() + "` names the unknown permission `" + identifier + "`";
    return false;
  }
  const Manifest& manifest = manifests_.at(parts->manifest);
  const PermissionSet* set = nullptr;
  // Sets are looked up first, so a set hides a permission of the same name.
  if (parts->name == "default" && manifest.default_permission) {
    set = &*manifest.default_permission;
  } else if (auto found = manifest.permission_sets.find(parts->name); found != manifest.permission_sets.end()) {
    set = &found->second;
  }
  if (!set) {
    const Permission& permission = manifest.permissions.at(parts->name);
    for (const auto& command : permission.commands_allow) out.allow.push_back(command_key(parts->manifest, command));
    for (const auto& command : permission.commands_deny) out.deny.push_back(command_key(parts->manifest, command));
    if (permission.scope_allow) out.scope.allow.insert(out.scope.allow.end(), permission.scope_allow->begin(), permission.scope_allow->end());
    if (permission.scope_deny) out.scope.deny.insert(out.scope.deny.end(), permission.scope_deny->begin(), permission.scope_deny->end());
    return true;
  }
  path.push_back(identifier);
  for (const std::string& member : set->permissions) {
    // A set names its own manifest's permissions by their short name, others in full.
    const std::string full = member.find(':') == std::string::npos ? parts->manifest + ":" + member : member;
    if (!expand_into(full, out, path, problem)) return false;
  }
  // Reached only on success; after a failure expand() discards the path and the partial result
  // together.
  path.pop_back();
  return true;
}

std::optional<GrantedCommands> PermissionCatalogue::expand(const std::string& identifier, std::string& problem) const {
  GrantedCommands out;
  std::vector<std::string> path;
  if (!expand_into(identifier, out, path, problem)) return std::nullopt;
  return out;
}

}  // namespace corvel::context
