#pragma once
// Toolkit signals of a native window become native window events queued for the loop.
#include <gtk/gtk.h>

namespace corvel {

// The window must carry its WindowNative and be known to the WindowIdStore.
void connect_window_events(GtkWindow* window);

}  // namespace corvel
