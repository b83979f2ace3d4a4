#pragma once
// Pointer shapes: the CSS cursor names GDK knows for each cursor icon.
#include <gtk/gtk.h>

#include "runtime/dispatch.h"

namespace corvel {

const char* cursor_name(CursorIcon icon);

// Shows the icon over the window, or no pointer at all when hidden. Main thread.
void apply_cursor(GtkWindow* window, CursorIcon icon, bool visible);

}  // namespace corvel
