#pragma once
// Choosing files or a folder to open, or a file to save, with the desktop's own chooser
// (GtkFileChooserNative, which the desktop portal serves when the program is sandboxed).
#include <gtk/gtk.h>

#include "runtime/desktop_dispatch.h"

namespace corvel {

// `parent` may be null. Answers once, with the chosen paths, or nothing when the user cancelled.
void show_file_dialog(GtkWindow* parent, const FileDialogRequest& request,
                      DesktopAnswer<std::optional<std::vector<std::string>>> answer);

}  // namespace corvel
