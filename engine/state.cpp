#include "engine/state.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace corvel {

std::string demangled_type_name(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

void StateManager::die_not_managed(const std::string& type_name) {
  std::fprintf(stderr, "state() called before manage() for %s\n", type_name.c_str());
  std::abort();
}

}  // namespace corvel
