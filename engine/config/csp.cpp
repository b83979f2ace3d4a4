/*
 * Decides whether the engine may change a directive: the flag form answers for all directives at
 * once, the list form by exact, case-sensitive name.
 */
#include "engine/config/csp.h"

#include <algorithm>

namespace corvel {

bool DisabledCspModificationKind::can_modify(const std::string& directive) const {
  if (const bool* disabled = std::get_if<bool>(&value)) return !*disabled;
  const auto& untouched = std::get<std::vector<std::string>>(value);
  return std::find(untouched.begin(), untouched.end(), directive) == untouched.end();
}

}  // namespace corvel
