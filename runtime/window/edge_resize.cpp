/*
 * Lets an undecorated window be resized by dragging a strip along its edges. Motion, press and
 * touch handlers share one path: edge_resizable_window checks the top-level, hit_at_root turns
 * root coordinates into a hit, and window_edge turns the hit into a GDK edge or nothing. A handler
 * returns TRUE only when it acted on an edge, and otherwise lets the event go on to the widget. No
 * state is kept between events, so a change of decoration or resizability counts from the next
 * event.
 */
#include "runtime/window/edge_resize.h"


namespace corvel {
namespace {

// The strip's width at scale factor 1; hit_at_root multiplies it, so scale factor 2 gives 10.
constexpr double kBorder = 5;

// The top-level, while it may be resized by its edges.
GtkWindow* edge_resizable_window(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  // For a widget that is not inside a window, GTK returns the topmost ancestor, which need not be
  // a GtkWindow.
  if (!GTK_IS_WINDOW(toplevel)) return nullptr;
  GtkWindow* window = GTK_WINDOW(toplevel);
  if (gtk_window_get_decorated(window) || !gtk_window_get_resizable(window) || gtk_window_is_maximized(window)) {
    return nullptr;
  }
  return window;
}

// Works from root coordinates because an event's own x and y refer to the GdkWindow that received
// it, which may not be the top-level. For an 800 by 600 window at (100, 200) and scale 1, root
// (103, 400) becomes (3, 200), which is West. An unrealised window gives None, and the handlers
// then pass the event on.
EdgeHit hit_at_root(GtkWindow* window, double root_x, double root_y) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return EdgeHit::None;
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gdk, &origin_x, &origin_y);
  double border = kBorder * gtk_widget_get_scale_factor(GTK_WIDGET(window));
  return edge_at(root_x - origin_x, root_y - origin_y, gdk_window_get_width(gdk), gdk_window_get_height(gdk), border);
}

GdkCursorType edge_cursor(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_WEST: return GDK_LEFT_SIDE;
    case GDK_WINDOW_EDGE_EAST: return GDK_RIGHT_SIDE;
    case GDK_WINDOW_EDGE_NORTH: return GDK_TOP_SIDE;
    case GDK_WINDOW_EDGE_SOUTH: return GDK_BOTTOM_SIDE;
    case GDK_WINDOW_EDGE_NORTH_WEST: return GDK_TOP_LEFT_CORNER;
    case GDK_WINDOW_EDGE_NORTH_EAST: return GDK_TOP_RIGHT_CORNER;
    case GDK_WINDOW_EDGE_SOUTH_WEST: return GDK_BOTTOM_LEFT_CORNER;
    case GDK_WINDOW_EDGE_SOUTH_EAST: return GDK_BOTTOM_RIGHT_CORNER;
  }
  return GDK_LEFT_PTR;
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
  GtkWindow* window = edge_resizable_window(widget);
  if (!window) return FALSE;
  std::optional<GdkWindowEdge> edge = window_edge(hit_at_root(window, event->x_root, event->y_root));
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!edge || !gdk) return FALSE;
  GdkCursor* cursor = gdk_cursor_new_for_display(gdk_window_get_display(gdk), edge_cursor(*edge));
  // The cursor goes on the widget's own GdkWindow, not on the top-level's. Away from the edges
  // this handler sets nothing and leaves the cursor to the handling that follows.
  gdk_window_set_cursor(gdk, cursor);
  g_object_unref(cursor);
  // Connected handlers run before the widget's built-in one, so TRUE keeps the webview from
  // handling this motion as well.
  return TRUE;
}

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) {
  GtkWindow* window = edge_resizable_window(widget);
  if (!window || event->button != 1) return FALSE;
  std::optional<GdkWindowEdge> edge = window_edge(hit_at_root(window, event->x_root, event->y_root));
  if (!edge) return FALSE;
  // The window manager carries on the drag from here. It needs the button, the root position and
  // the event's time to take over the pointer.
  gtk_window_begin_resize_drag(window, *edge, static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                               static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

gboolean on_touch(GtkWidget* widget, GdkEvent* event, gpointer) {
  // Updates and ends of a touch arrive through the same signal; only its beginning may start a
  // drag.
  if (gdk_event_get_event_type(event) != GDK_TOUCH_BEGIN) return FALSE;
  GtkWindow* window = edge_resizable_window(widget);
  double root_x = 0, root_y = 0;
  GdkDevice* device = gdk_event_get_device(event);
  if (!window || !device || !gdk_event_get_root_coords(event, &root_x, &root_y)) return FALSE;
  std::optional<GdkWindowEdge> edge = window_edge(hit_at_root(window, root_x, root_y));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!edge || !gdk) return FALSE;
  // The GTK call used for the mouse takes no device, so the GDK one is used to name the touch
  // device that drags. A touch has no button, and 1 is passed in its place.
  gdk_window_begin_resize_drag_for_device(gdk, *edge, device, 1, static_cast<gint>(root_x),
                                          static_cast<gint>(root_y), gdk_event_get_time(event));
  return TRUE;
}

}  // namespace

std::optional<GdkWindowEdge> window_edge(EdgeHit hit) {
  switch (hit) {
    case EdgeHit::West: return GDK_WINDOW_EDGE_WEST;
    case EdgeHit::East: return GDK_WINDOW_EDGE_EAST;
    case EdgeHit::North: return GDK_WINDOW_EDGE_NORTH;
    case EdgeHit::NorthWest: return GDK_WINDOW_EDGE_NORTH_WEST;
    case EdgeHit::NorthEast: return GDK_WINDOW_EDGE_NORTH_EAST;
    case EdgeHit::South: return GDK_WINDOW_EDGE_SOUTH;
    case EdgeHit::SouthWest: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case EdgeHit::SouthEast: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case EdgeHit::Client:
    case EdgeHit::None: return std::nullopt;
  }
  return std::nullopt;
}

// Call once per widget, since a second call would connect the handlers twice. The window is looked
// up at each event, so the widget may be attached before it is put into one.
void attach_edge_resize(GtkWidget* widget) {
  // GDK delivers only the event kinds in a widget's mask; without these bits the handlers below
  // might never run.
  gtk_widget_add_events(widget, GDK_POINTER_MOTION_MASK | GDK_BUTTON1_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                    GDK_TOUCH_MASK);
  g_signal_connect(widget, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(widget, "touch-event", G_CALLBACK(on_touch), nullptr);
}

}  // namespace corvel
