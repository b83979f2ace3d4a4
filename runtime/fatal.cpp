/*
 * Prints a last message by explicit length, since the view may lack a terminating NUL, then exits.
 */
#include "runtime/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace corvel {

void fatal(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace corvel
