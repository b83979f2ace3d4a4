/*
 * Extends the shared registry type for windows with an optional default icon, unset until
 * assigned, and a list of callbacks taking a window and its event.
 */
#pragma once
// The registry of windows by label.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/manager/registry.h"
#include "engine/window/window.h"

namespace corvel {

using WindowEventHook = std::function<void(const Window&, const WindowEvent&)>;

class WindowManager : public Registry<Window> {
 public:
  std::optional<Image> default_icon;
  std::vector<WindowEventHook> event_listeners;
};

}  // namespace corvel
