#pragma once
// The one process-wide pool of worker threads for asynchronous command handlers and deferred
// scheme answers. Tasks never block on each other through it.
#include <functional>

namespace corvel::async_runtime {

// Starts the task on a pool thread. The pool is created on first use.
void spawn(std::function<void()> task);

}  // namespace corvel::async_runtime
