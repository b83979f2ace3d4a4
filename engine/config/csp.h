#pragma once
// Content security policy as configured: one policy text, or directive name -> sources.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace corvel {

using CspDirectiveSources = std::vector<std::string>;

struct Csp {
  // Either the policy text, or the directives with their sources.
  std::variant<std::string, std::map<std::string, CspDirectiveSources>> value;
};

// Which directives the engine leaves untouched when it adds nonces and hashes.
struct DisabledCspModificationKind {
  // Flag form: true disables every change. List form: the named directives are left alone.
  std::variant<bool, std::vector<std::string>> value = false;
  bool can_modify(const std::string& directive) const;
};

}  // namespace corvel
