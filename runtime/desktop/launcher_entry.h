#pragma once
// Launcher badge and progress through the launcher-entry signal that common Linux docks follow
// on the session bus. Failures are logged and otherwise ignored.
#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/dispatch.h"

namespace corvel {

// The desktop file of the launcher entry: the given one, else the application id's, else the
// program name's.
std::string launcher_desktop_file(const std::optional<std::string>& given, GtkApplication* application);

// Shows count on the launcher icon of the desktop file (e.g. "com.example.app.desktop");
// none hides the badge.
void set_launcher_badge(std::optional<int64_t> count, const std::string& desktop_filename);

// Shows progress (percent, 0 to 100) on the launcher icon; the status None hides it, any other
// status shows it. Absent parts are left as the dock has them.
void set_launcher_progress(std::optional<ProgressBarState::Status> status, std::optional<uint64_t> progress,
                           const std::string& desktop_filename);

}  // namespace corvel
