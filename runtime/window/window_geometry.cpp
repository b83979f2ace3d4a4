/*
 * GTK reports sizes and positions in logical pixels; the queries here multiply them by the
 * window's integer scale factor. Lengths go through to_physical_length, which rounds and clamps,
 * while positions are plain integer products and may be negative. Frame and position queries need
 * the GdkWindow, which exists only once the window is realised; without it they fall back to
 * another source or return an error.
 */
#include "runtime/window/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvel {

// For example, 100.4 at scale 2 is 200.8 and gives 201.
uint32_t to_physical_length(double logical, double scale) {
  double value = std::round(logical * scale);
  // Written as a negated comparison so that not-a-number gives 0 along with zero and negative
  // values.
  if (!(value > 0)) return 0;
  // The bound comes before the cast, since converting a double beyond the target's range is
  // undefined.
  return static_cast<uint32_t>(std::min(value, static_cast<double>(std::numeric_limits<uint32_t>::max())));
}

int nearest_pixel(double value) {
  // Checked first because clamp would let not-a-number through to lround, which has no defined
  // result for it.
  if (std::isnan(value)) return 0;
  // Infinities end at the bounds too. Halves then round away from zero: -2.5 becomes -3.
  double bounded = std::clamp(value, double(-kMaxWindowPixels), double(kMaxWindowPixels));
  return static_cast<int>(std::lround(bounded));
}

std::optional<Area> desktop_area(GtkWidget* widget) {
  GdkDisplay* display = gtk_widget_get_display(widget);
  const int count = display ? gdk_display_get_n_monitors(display) : 0;
  // Starts empty rather than as a zero rectangle, which would pull the point (0, 0) into the
  // union. Monitors of 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0) give 3200 x 1080.
  std::optional<GdkRectangle> all;
  for (int i = 0; i < count; ++i) {
    GdkRectangle geometry;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geometry);
    if (!all) {
      all = geometry;
    } else {
      gdk_rectangle_union(&*all, &geometry, &*all);
    }
  }
  if (!all) return std::nullopt;
  return Area{all->x, all->y, all->width, all->height};
}

SizeLimit window_size_limit(GtkWindow* window) {
  int width = 0, height = 0;
  // An unrealised window counts as 0 x 0, so its default size does not raise the limit.
  if (gtk_widget_get_realized(GTK_WIDGET(window))) gtk_window_get_size(window, &width, &height);
  return size_limit(desktop_area(GTK_WIDGET(window)), width, height, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

double scale_factor(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

LogicalSize inner_logical_size(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

PhysicalSize inner_size(GtkWindow* window) {
  LogicalSize size = inner_logical_size(window);
  double scale = scale_factor(window);
  return {to_physical_length(size.width, scale), to_physical_length(size.height, scale)};
}

PhysicalSize outer_size(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // With no GdkWindow there is no frame to measure, so the outer size equals the inner one.
  if (!gdk) return inner_size(window);
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  double scale = scale_factor(window);
  return {to_physical_length(frame.width, scale), to_physical_length(frame.height, scale)};
}

RuntimeResult<PhysicalPosition> inner_position(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return fail(RuntimeError(RuntimeError::Kind::FailedToSendMessage));
  int x = 0, y = 0;
  // This is the client area's corner; outer_position asks for the root origin, which includes the
  // decorations.
  gdk_window_get_origin(gdk, &x, &y);
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return PhysicalPosition{x * scale, y * scale};
}

RuntimeResult<PhysicalPosition> outer_position(GtkWindow* window) {
  int x = 0, y = 0;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk) {
    gdk_window_get_root_origin(gdk, &x, &y);
  } else {
    // Before realisation the position comes from GTK's own record, so unlike inner_position this
    // does not fail.
    gtk_window_get_position(window, &x, &y);
  }
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return PhysicalPosition{x * scale, y * scale};
}

// GTK sends a change of the size hints (a window made resizable, a new size bound) on its next
// layout pass. A maximise request sent before that pass meets the old hints, and a window manager
// refuses to maximise a window whose hints say it has a fixed size; so the pass runs first.
void maximize_with_current_hints(GtkWindow* window) {
  if (gtk_widget_get_visible(GTK_WIDGET(window))) gtk_container_check_resize(GTK_CONTAINER(window));
  gtk_window_maximize(window);
}

}  // namespace corvel
