#pragma once
// The process-wide dark preference of GTK and the theme recorded per window.
#include <optional>

#include "runtime/types.h"
#include "runtime/windows_store.h"

namespace corvel {

// "gtk-application-prefer-dark-theme": true for dark, false for light or none. Main thread.
void set_dark_preference(std::optional<Theme> theme);

// The theme recorded for the window; with none, the desktop's current answer; light without one.
Theme window_theme(const WindowWrapper& window);

// Window creation: the desktop's colour scheme sets the preference and becomes the window's
// recorded theme; without an answer nothing is recorded and the preference stays.
std::optional<Theme> theme_for_new_window();

}  // namespace corvel
