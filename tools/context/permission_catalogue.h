#pragma once
// Every permission identifier a capability may name: "<manifest key>:<permission or set>", e.g.
// "core:window:allow-set-title", "core:event:default", "core:default". Built from the
// manifests the runtime authority carries, so the compiler knows exactly what they describe.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ipc/authority.h"

namespace corvel::context {

struct GrantedCommands {
  std::vector<std::string> allow;  // command names as pages send them
  std::vector<std::string> deny;
  ResolvedScope scope;  // the scope values the permissions carry
};

class PermissionCatalogue {
 public:
  explicit PermissionCatalogue(std::map<std::string, Manifest> manifests);

  // Every identifier with its description, sorted.
  const std::vector<std::string>& identifiers() const { return identifiers_; }
  const std::vector<std::string>& descriptions() const { return descriptions_; }
  bool knows(const std::string& identifier) const;

  // The commands an identifier allows and denies, through every set it names. Nothing for an
  // unknown identifier; `problem` then says why (a set may name an identifier that is unknown).
  std::optional<GrantedCommands> expand(const std::string& identifier, std::string& problem) const;

  const std::map<std::string, Manifest>& manifests() const { return manifests_; }

 private:
  struct Split {
    std::string manifest;
    std::string name;
  };
  std::optional<Split> split(const std::string& identifier) const;
  bool expand_into(const std::string& identifier, GrantedCommands& out, std::vector<std::string>& path,
                   std::string& problem) const;

  std::map<std::string, Manifest> manifests_;
  std::vector<std::string> identifiers_;
  std::vector<std::string> descriptions_;
};

// "plugin:window|set_title" for manifest "core:window"; "plugin:log|log" for "log".
std::string command_key(const std::string& manifest, const std::string& command);

}  // namespace corvel::context
