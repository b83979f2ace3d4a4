#include "runtime/desktop/program_identity.h"

#include <gtk/gtk.h>

namespace corvel {
namespace {

// GTK 3 names the accessible application (the root of the AT-SPI tree) after the program name,
// which is the identifier here, since desktops match windows to desktop entries by it. Screen
// readers announce that accessible name, so the root answers with the application name instead.
const gchar* (*toolkit_root_name)(AtkObject*) = nullptr;

const gchar* application_name(AtkObject* root) {
  const gchar* name = g_get_application_name();  // the program name while none is set
  return name ? name : toolkit_root_name(root);
}

void name_accessible_application() {
  AtkObject* root = atk_get_root();
  if (!root) return;
  AtkObjectClass* klass = ATK_OBJECT_GET_CLASS(root);
  if (klass->get_name == application_name) return;
  toolkit_root_name = klass->get_name;
  klass->get_name = application_name;
}

}  // namespace

void set_program_identity(const std::string& identifier, const std::string& name) {
  // What people read and hear: GTK's About dialog and screen readers name the application so.
  if (!name.empty()) {
    g_set_application_name(name.c_str());
    name_accessible_application();
  }
  if (identifier.empty()) return;
  g_set_prgname(identifier.c_str());
  gdk_set_program_class(identifier.c_str());
  gtk_window_set_default_icon_name(identifier.c_str());
}

}  // namespace corvel
