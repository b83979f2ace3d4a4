#pragma once
// Engine messages carried through the loop (menu activations): delivered to the run callback as
// the runtime event UserEvent, always from the loop's queue.
#include <memory>

#include "runtime/dispatch.h"

namespace corvel {

// FailedToSendMessage once the loop is gone or for a handle of another runtime.
RuntimeResult<void> post_user_event(RuntimeHandle& handle, EventLoopMessage message);

}  // namespace corvel
