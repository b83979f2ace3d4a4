/*
 * Reads the monitors of GDK's default display and turns their logical rectangles into physical
 * Monitor records. Point lookups go through find_monitor, and describe turns the monitor found, or
 * null, into an optional. The GdkMonitor pointers belong to the display, so callers must not unref
 * them. Nothing is cached: each call sees the layout of that moment.
 */
#include "runtime/window/monitor.h"

#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

IntRect to_rect(const GdkRectangle& r) { return {r.x, r.y, r.width, r.height}; }

std::optional<Monitor> describe(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

// Returns the first match in GDK's order, so where monitors mirror or overlap each other the lower
// index wins.
template <class Contains>
GdkMonitor* find_monitor(Contains contains) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    if (contains(monitor_area(monitor))) return monitor;
  }
  return nullptr;
}

}  // namespace

MonitorArea monitor_area(GdkMonitor* monitor) {
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // The rectangles stay logical; the scale goes with them so that the caller can convert.
  return {to_rect(geometry), to_rect(work), gdk_monitor_get_scale_factor(monitor)};
}

Monitor describe_monitor(GdkMonitor* monitor) {
  MonitorArea area = monitor_area(monitor);
  const int s = area.scale;
  Monitor out;
  // GDK may know no model, and then the name keeps its default.
  if (const char* model = gdk_monitor_get_model(monitor)) out.name = model;
  out.size = {to_physical_length(area.geometry.width, s), to_physical_length(area.geometry.height, s)};
  // The position is multiplied by this monitor's own scale, whatever its neighbours use: x 1920 at
  // scale 2 is reported as 3840.
  out.position = {area.geometry.x * s, area.geometry.y * s};
  out.work_area_size = {to_physical_length(area.work_area.width, s), to_physical_length(area.work_area.height, s)};
  out.work_area_position = {area.work_area.x * s, area.work_area.y * s};
  out.scale_factor = s;
  return out;
}

GdkMonitor* monitor_at_logical_point(double x, double y) {
  return find_monitor([&](const MonitorArea& area) { return area.geometry.contains(x, y); });
}

GdkMonitor* monitor_at_physical_point(double x, double y) {
  return find_monitor([&](const MonitorArea& area) {
    const IntRect& g = area.geometry;
    // Scaling each monitor by its own factor can make the physical rectangles overlap. A monitor
    // at x 0, 1920 wide at scale 2, spans 0 to 3840, while its right neighbour at scale 1 starts
    // at 1920; the first match is taken. Gaps can arise as well, and a point in one finds no
    // monitor.
    IntRect physical{g.x * area.scale, g.y * area.scale, g.width * area.scale, g.height * area.scale};
    return physical.contains(x, y);
  });
}

GdkMonitor* primary_gdk_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  // Null also with a display, when GDK knows no primary monitor.
  return display ? gdk_display_get_primary_monitor(display) : nullptr;
}

GdkMonitor* window_gdk_monitor(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return nullptr;
  return gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
}

std::vector<Monitor> available_monitors() {
  std::vector<Monitor> out;
  GdkDisplay* display = gdk_display_get_default();
  // Without a display the list is empty; this is not reported as an error.
  if (!display) return out;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) out.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
  return out;
}

std::optional<Monitor> primary_monitor() { return describe(primary_gdk_monitor()); }

std::optional<Monitor> current_monitor(GtkWindow* window) { return describe(window_gdk_monitor(window)); }

std::optional<Monitor> monitor_from_point(double x, double y) { return describe(monitor_at_physical_point(x, y)); }

}  // namespace corvel
