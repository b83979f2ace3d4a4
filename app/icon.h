#pragma once
// The product's default window icon.
#include "runtime/types.h"

namespace nuvel {

// 32 x 32 RGBA, rows top to bottom. The image borrows constant data built at compile time.
corvel::Image nuvel_default_icon();

}  // namespace nuvel
