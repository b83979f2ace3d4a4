#include "runtime/desktop/program_identity.h"

#include <gtk/gtk.h>

namespace corvel {

void set_program_identity(const std::string& identifier) {
  if (identifier.empty()) return;
  g_set_prgname(identifier.c_str());
  gdk_set_program_class(identifier.c_str());
  gtk_window_set_default_icon_name(identifier.c_str());
}

}  // namespace corvel
