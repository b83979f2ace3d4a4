#pragma once
// Turns native window events into script events, then hands them to the application's window
// event listeners.
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/types.h"

namespace corvel {

class Window;

// The script event one window event becomes.
struct WindowScriptEvent {
  std::string name;
  nlohmann::json payload;
  bool is_drag = false;
};
WindowScriptEvent window_script_event(const WindowEvent& event);

// The window manager's hook, installed on every window. Runs on the main thread.
void on_window_event(const Window& window, const WindowEvent& event);

}  // namespace corvel
