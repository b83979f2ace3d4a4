/*
 * Names the type in the fatal error for a state never managed.
 */
#include "engine/state.h"

#include <cxxabi.h>

#include <cstdlib>

#include "runtime/fatal.h"

namespace corvel {

std::string demangled_type_name(const std::type_info& type) {
  int status = 0;
  // The returned name is malloc'ed: out copies it before the free below.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

void StateManager::die_not_managed(const std::string& type_name) {
  fatal("state() called before manage() for " + type_name);
}

}  // namespace corvel
