#pragma once
// The pointer's position on the screen, in physical pixels. Main thread.
#include <utility>

#include "runtime/error.h"

namespace corvel {

// Wayland gives no global position: (0, 0) there. FailedToGetCursorPosition without a display,
// seat or pointer.
RuntimeResult<std::pair<double, double>> cursor_position();

}  // namespace corvel
