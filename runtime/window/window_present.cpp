#include "runtime/window/window_present.h"

#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

namespace corvel {
namespace {

// X11 window managers weigh a focus request by its time: "now" on the server's clock is a fresh
// request; the placeholder "current time" is one that openbox and others may ignore.
guint32 request_time(GtkWindow* window) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
  if (native && GDK_IS_X11_WINDOW(native)) return gdk_x11_get_server_time(native);
  return GDK_CURRENT_TIME;
}

// The token goes where GTK's focus request reads it, as GtkApplication does for the launches it
// receives: on X11 the window's startup id (which also ends the desktop's launch feedback), on
// Wayland the display's, which the next focus request hands to xdg-activation.
void take_token(GtkWindow* window, const std::string& token) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
  } else {
    gtk_window_set_startup_id(window, token.c_str());
  }
}

}  // namespace

void present_window(GtkWindow* window, const std::optional<std::string>& activation_token) {
  gtk_window_deiconify(window);
  if (activation_token && !activation_token->empty()) take_token(window, *activation_token);
  gtk_window_present_with_time(window, request_time(window));
}

}  // namespace corvel
