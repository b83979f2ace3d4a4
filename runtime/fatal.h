#pragma once
// Broken invariants of the runtime end the process with a message, as start-up failures do.
#include <string_view>

namespace corvel {

// Prints the text and a newline to standard error and ends the process with status 101.
[[noreturn]] void fatal(std::string_view text);

}  // namespace corvel
