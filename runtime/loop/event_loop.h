#pragma once
// The main loop: delivers loop events, native window events and queued messages to the engine
// callback on the main thread, and runs the exit and close protocols.
#include <memory>
#include <optional>

#include "runtime/runtime_context.h"

namespace corvel {

// Runs the GTK main loop until an exit is decided, delivers Exit and ends the process.
[[noreturn]] void run_event_loop(const std::shared_ptr<RuntimeContext>& context, RunCallback callback);

// Main thread: queues a native window event for the loop.
void push_native_event(RuntimeContext& context, NativeWindowEvent event);

// Callback first, then the window's listeners.
void emit_window_event(RuntimeContext& context, WindowId id, const WindowEvent& event);

// Asks the engine whether to exit; exits with the code (0 when none) unless prevented.
void exit_request(RuntimeContext& context, std::optional<int> code);

// Listeners, then the callback; the window closes unless one answered true.
void on_close_requested(RuntimeContext& context, WindowId id);

// Releases the native window; its destruction event later removes the record.
void on_window_close(RuntimeContext& context, WindowId id);

}  // namespace corvel
