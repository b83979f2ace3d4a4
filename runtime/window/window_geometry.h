#pragma once
// Sizes and positions of a GTK window in physical pixels (GTK's logical pixels times the
// window's integer scale factor).
#include <gtk/gtk.h>

#include "runtime/error.h"
#include "runtime/types.h"
#include "runtime/windows_store.h"

namespace corvel {

double scale_factor(GtkWindow* window);
LogicalSize inner_logical_size(GtkWindow* window);
PhysicalSize inner_size(GtkWindow* window);
PhysicalSize outer_size(GtkWindow* window);
// The client area's position on the screen; needs a realised window.
RuntimeResult<PhysicalPosition> inner_position(GtkWindow* window);
// The frame's position on the screen.
RuntimeResult<PhysicalPosition> outer_position(GtkWindow* window);

// Rounds to the nearest pixel, kept within the unsigned 32-bit range.
uint32_t to_physical_length(double logical, double scale);

// The largest width, height or coordinate of a native window, in device pixels. X11 carries
// 16-bit values (GDK refuses windows past 32767 pixels), and a window's far edge, its position
// plus its size, must be one too.
constexpr int kMaxWindowPixels = 16383;

// A coordinate or length rounded to the nearest whole pixel and kept within what a native
// window takes, for GTK calls taking ints; not-a-number gives 0.
int nearest_pixel(double value);

// A window's width or height in GTK's logical pixels: at least 1, and at most what a native
// window of that scale takes.
int window_length(double logical, double scale);

// Asks the window manager to maximise the window once it has the window's current size hints.
void maximize_with_current_hints(GtkWindow* window);

}  // namespace corvel
