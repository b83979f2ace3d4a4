#pragma once
// Hands an address to the desktop's default handler for it (GIO; through the desktop portal
// where there is one), for links that leave the application.
#include <string>

#include "engine/error.h"

namespace corvel {

// Only http, https and mailto addresses leave: a file, a custom scheme or a script address would
// let a page run or open things on the user's machine.
bool may_open_outside(const std::string& url);

// Refuses any other address; a launch failure is logged, since the launch finishes later.
EngineResult<void> open_outside(const std::string& url);

}  // namespace corvel
