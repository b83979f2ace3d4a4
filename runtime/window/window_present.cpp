#include "runtime/window/window_present.h"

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

}  // namespace

void present_window(GtkWindow* window, const std::optional<std::string>& activation_token) {
  gtk_window_deiconify(window);
  // On a realised window GTK hands the token to the desktop (on Wayland, xdg-activation).
  if (activation_token && !activation_token->empty()) gtk_window_set_startup_id(window, activation_token->c_str());
  gtk_window_present_with_time(window, request_time(window));
}

}  // namespace corvel
