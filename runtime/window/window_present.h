#pragma once
// Bringing a window to the user, as a launch from the desktop asks.
#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace corvel {

// Restores, shows and raises the window with the keyboard focus. The activation token of the
// launch that asked (DESKTOP_STARTUP_ID on X11, XDG_ACTIVATION_TOKEN on Wayland) goes to the
// desktop first, so its focus-stealing prevention lets the window come forward.
void present_window(GtkWindow* window, const std::optional<std::string>& activation_token);

}  // namespace corvel
