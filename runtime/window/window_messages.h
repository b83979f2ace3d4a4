#pragma once
// The GTK work behind the window commands that take more than one toolkit call. Main thread.
#include <gtk/gtk.h>

#include "runtime/dispatch.h"
#include "runtime/windows_store.h"

namespace corvel {

// Centres the window's outer frame on its current monitor's work area.
void center_window(GtkWindow* window);
// Min and max sizes as geometry hints; all absent clears them.
void apply_size_constraints(GtkWindow* window, const SizeConstraints& constraints);
void fullscreen_on(GtkWindow* window, GdkMonitor* monitor);
// Warps the pointer to the position inside the window.
void warp_pointer(GtkWindow* window, Position position);
// Pointer input passes through the window (an empty input shape) or not.
void set_ignore_cursor_events(GtkWindow* window, bool ignore);
// Interactive move or resize with the pointer button currently held (button 1 when none).
void begin_move_drag(GtkWindow* window);
void begin_resize_drag(GtkWindow* window, ResizeDirection direction);
// The X11 window id; 0 on other backends.
uint64_t x11_window_id(GtkWindow* window);

}  // namespace corvel
