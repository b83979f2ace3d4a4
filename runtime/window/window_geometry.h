#pragma once
// Sizes and positions of a GTK window in physical pixels (GTK's logical pixels times the
// window's integer scale factor).
#include <gtk/gtk.h>

#include <optional>

#include "runtime/error.h"
#include "runtime/types.h"
#include "runtime/window/size_limit.h"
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

// The smallest rectangle holding every monitor of the widget's display, in GTK's logical
// pixels; none when the display has no monitor.
std::optional<Area> desktop_area(GtkWidget* widget);

// The most a size request of this window may ask: its desktop's extent, or its current size
// where that is larger (size_limit.h).
SizeLimit window_size_limit(GtkWindow* window);

// Asks the window manager to maximise the window once it has the window's current size hints.
void maximize_with_current_hints(GtkWindow* window);

}  // namespace corvel
