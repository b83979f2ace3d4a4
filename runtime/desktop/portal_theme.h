#pragma once
// The desktop's colour scheme as the settings portal on the session bus reports it.
#include <functional>
#include <optional>
#include <thread>

#include "runtime/types.h"

namespace corvel {

// Asks the portal for "org.freedesktop.appearance" / "color-scheme" and waits at most 5 seconds
// on the calling thread. No answer (no bus, no portal, error, time-out, unexpected value type)
// gives nullopt.
std::optional<Theme> read_portal_color_scheme();

// Follows the portal's "SettingChanged" signal on a thread of its own and reports each new colour
// scheme on that thread. Without a session bus the thread ends quietly. Destroying the watcher
// stops and joins the thread, so it must not be destroyed from inside a callback.
class PortalThemeWatcher {
 public:
  using ThemeCallback = std::function<void(Theme)>;
  // on_subscribed runs on the watcher thread once the bus delivers the signal to it.
  explicit PortalThemeWatcher(ThemeCallback on_change, std::function<void()> on_subscribed = {});
  ~PortalThemeWatcher();
  PortalThemeWatcher(const PortalThemeWatcher&) = delete;
  PortalThemeWatcher& operator=(const PortalThemeWatcher&) = delete;

 private:
  int wake_fd_ = -1;
  std::thread thread_;
};

}  // namespace corvel
