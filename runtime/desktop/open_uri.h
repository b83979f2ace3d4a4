#pragma once
// Handing an address or a file to the desktop's default program, and showing a file in the file
// manager. Main thread only.
#include <gtk/gtk.h>

#include "runtime/desktop_dispatch.h"

namespace corvel {

// Through gtk_show_uri_on_window, which asks the OpenURI portal when the program is sandboxed.
DesktopResult<void> open_uri(GtkWindow* parent, const std::string& uri);

// The file manager's ShowItems (org.freedesktop.FileManager1) selects the item; without one, the
// folder that holds it (or the folder itself) opens with its default program.
void reveal_path(GtkWindow* parent, const std::string& path, DesktopAnswer<void> answer);

}  // namespace corvel
