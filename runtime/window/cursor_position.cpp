/*
 * Reads the pointer of the default seat through GDK and scales its logical position to physical
 * pixels.
 */
#include "runtime/window/cursor_position.h"

#include <gdk/gdk.h>
#include <gdk/gdkwayland.h>

namespace corvel {

RuntimeResult<std::pair<double, double>> cursor_position() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail(RuntimeError(RuntimeError::Kind::FailedToGetCursorPosition));
  // Answered before the seat is looked up, so a missing pointer is no error on Wayland.
  if (GDK_IS_WAYLAND_DISPLAY(display)) return std::pair<double, double>{0, 0};
  GdkSeat* seat = gdk_display_get_default_seat(display);
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return fail(RuntimeError(RuntimeError::Kind::FailedToGetCursorPosition));
  double x = 0, y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  GdkWindow* group = gdk_display_get_default_group(display);
  // Without a group window the position stays unscaled. At scale 2, (100, 50) becomes (200, 100).
  double scale = group ? gdk_window_get_scale_factor(group) : 1;
  return std::pair<double, double>{x * scale, y * scale};
}

}  // namespace corvel
