#include "runtime/window/window_messages.h"

#include <gdk/gdkx.h>

#include <algorithm>
#include <climits>

#include "runtime/window/monitor.h"
#include "runtime/window/placement.h"
#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

GdkDevice* pointer_device(GtkWindow* window) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// 0 when no button is down.
int held_button(GdkDevice* pointer, GdkWindow* gdk) {
  GdkModifierType mask = GdkModifierType(0);
  gdk_device_get_state(pointer, gdk, nullptr, &mask);
  if (mask & GDK_BUTTON1_MASK) return 1;
  if (mask & GDK_BUTTON2_MASK) return 2;
  if (mask & GDK_BUTTON3_MASK) return 3;
  return 0;
}

GdkWindowEdge edge_of(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::East: return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::North: return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::South: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::West: return GDK_WINDOW_EDGE_WEST;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

struct PointerAt {
  GdkDevice* device = nullptr;
  int x = 0, y = 0, button = 1;
};

// Where the held button is. None once every button is up: a press released before its drag
// began has nothing left to drag, and a window manager asked to move with a button that is no
// longer down would hold the pointer until the next click.
std::optional<PointerAt> held_pointer(GtkWindow* window) {
  GdkDevice* pointer = pointer_device(window);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!pointer || !gdk) return std::nullopt;
  PointerAt at{pointer};
  at.button = held_button(pointer, gdk);
  if (at.button == 0) return std::nullopt;
  gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
  return at;
}

}  // namespace

void center_window(GtkWindow* window) {
  GdkMonitor* monitor = window_gdk_monitor(window);
  if (!monitor) return;
  MonitorArea area = monitor_area(monitor);
  // A resize asked for earlier in this loop turn is only sent at the next layout; send it now so
  // the centre is computed for the size the window is about to have.
  gtk_container_check_resize(GTK_CONTAINER(window));
  PhysicalPosition p = centered_position(area, outer_size(window));
  gtk_window_move(window, p.x / area.scale, p.y / area.scale);
}

void apply_size_constraints(GtkWindow* window, const SizeConstraints& c) {
  bool has_min = c.min_width || c.min_height;
  bool has_max = c.max_width || c.max_height;
  if (!has_min && !has_max) {
    gtk_window_set_geometry_hints(window, nullptr, nullptr, GdkWindowHints(0));
    return;
  }
  GdkGeometry geometry{};
  // A minimum size makes the window that large: it ends where size requests do.
  SizeLimit limit = window_size_limit(window);
  geometry.min_width = c.min_width ? std::min(nearest_pixel(*c.min_width), limit.width) : -1;
  geometry.min_height = c.min_height ? std::min(nearest_pixel(*c.min_height), limit.height) : -1;
  geometry.max_width = c.max_width ? nearest_pixel(*c.max_width) : INT_MAX;
  geometry.max_height = c.max_height ? nearest_pixel(*c.max_height) : INT_MAX;
  int hints = (has_min ? GDK_HINT_MIN_SIZE : 0) | (has_max ? GDK_HINT_MAX_SIZE : 0);
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
}

void fullscreen_on(GtkWindow* window, GdkMonitor* monitor) {
  GdkDisplay* display = gdk_monitor_get_display(monitor);
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (gdk_display_get_monitor(display, i) != monitor) continue;
    gtk_window_fullscreen_on_monitor(window, gtk_widget_get_screen(GTK_WIDGET(window)), i);
    return;
  }
}

void warp_pointer(GtkWindow* window, Position position) {
  GdkDevice* pointer = pointer_device(window);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!pointer || !gdk) return;
  LogicalPosition p = position.to_logical(scale_factor(window));
  int x = 0, y = 0;
  gdk_window_get_origin(gdk, &x, &y);
  gdk_device_warp(pointer, gtk_widget_get_screen(GTK_WIDGET(window)), x + nearest_pixel(p.x), y + nearest_pixel(p.y));
}

void set_ignore_cursor_events(GtkWindow* window, bool ignore) {
  if (!ignore) {
    gtk_widget_input_shape_combine_region(GTK_WIDGET(window), nullptr);
    return;
  }
  cairo_region_t* empty = cairo_region_create();
  gtk_widget_input_shape_combine_region(GTK_WIDGET(window), empty);
  cairo_region_destroy(empty);
}

void begin_move_drag(GtkWindow* window) {
  std::optional<PointerAt> at = held_pointer(window);
  if (!at) return;
  gtk_window_begin_move_drag(window, at->button, at->x, at->y, gtk_get_current_event_time());
}

void begin_resize_drag(GtkWindow* window, ResizeDirection direction) {
  std::optional<PointerAt> at = held_pointer(window);
  if (!at) return;
  gtk_window_begin_resize_drag(window, edge_of(direction), at->button, at->x, at->y, gtk_get_current_event_time());
}

uint64_t x11_window_id(GtkWindow* window) {
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return 0;
  return gdk_x11_window_get_xid(gdk);
}

}  // namespace corvel
