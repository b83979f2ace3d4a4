/*
 * Asks the desktop portal afresh whenever no recorded theme answers, and writes the dark
 * preference to GTK's default settings, which all windows share.
 */
#include "runtime/window/window_theme.h"

#include <gtk/gtk.h>

#include "runtime/desktop/portal_theme.h"

namespace corvel {

void set_dark_preference(std::optional<Theme> theme) {
  // An empty optional never equals Dark, so no theme gives FALSE.
  gboolean dark = theme == Theme::Dark;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

Theme window_theme(const WindowWrapper& window) {
  if (window.theme) return *window.theme;
  return read_portal_color_scheme().value_or(Theme::Light);
}

std::optional<Theme> theme_for_new_window() {
  std::optional<Theme> theme = read_portal_color_scheme();
  if (theme) set_dark_preference(theme);
  return theme;
}

}  // namespace corvel
