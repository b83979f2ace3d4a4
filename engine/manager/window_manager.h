#pragma once
// The registry of windows by label.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/window/window.h"

namespace corvel {

using WindowEventHook = std::function<void(const Window&, const WindowEvent&)>;

class WindowManager {
 public:
  std::optional<Window> get(const std::string& label) const;
  std::map<std::string, Window> all() const;
  bool contains(const std::string& label) const;
  void insert(const Window& window);
  std::optional<Window> remove(const std::string& label);

  std::optional<Image> default_icon;
  std::vector<WindowEventHook> event_listeners;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

}  // namespace corvel
