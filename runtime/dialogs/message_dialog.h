#pragma once
// A message for the user (information, a warning, an error) or a question with buttons, in the
// runtime's dialog layout, modal to its window.
#include <gtk/gtk.h>

#include "runtime/desktop_dispatch.h"

namespace corvel {

// `parent` may be null. Answers once, with the index of the button pressed, or nothing when the
// dialog was closed another way (Escape, the window frame, its window going away).
void show_message_dialog(GtkWindow* parent, const MessageRequest& request, DesktopAnswer<std::optional<size_t>> answer);

}  // namespace corvel
