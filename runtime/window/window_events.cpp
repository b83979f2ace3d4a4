/*
 * Each signal handler resolves its widget to a runtime context and window id through source_of,
 * then passes a NativeWindowEvent to push. A widget without both yields no event. Configure
 * signals are compared with the origin and size cached in WindowNative, so repeats are dropped.
 * Destruction takes the id out of the store, so later signals of that widget find nothing to
 * report.
 */
#include "runtime/window/window_events.h"

#include "runtime/loop/event_loop.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

using Kind = NativeWindowEvent::Kind;

// The window's id and its runtime context, for a window the runtime still knows.
struct Source {
  RuntimeContext* context = nullptr;
  WindowId id = 0;
};

// The context pointer is borrowed from the WindowNative, so a Source is meant for use within one
// handler call, not for keeping.
std::optional<Source> source_of(GtkWidget* widget) {
  WindowNative* native = WindowNative::of(GTK_WINDOW(widget));
  if (!native || !native->context) return std::nullopt;
  std::optional<WindowId> id = native->context->window_ids.get(widget);
  if (!id) return std::nullopt;
  return Source{native->context.get(), *id};
}

// Handlers write 0 as the event's id; the real one is filled in here.
void push(const Source& source, NativeWindowEvent event) {
  event.id = source.id;
  push_native_event(*source.context, event);
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer) {
  std::optional<Source> source = source_of(widget);
  if (!source) return FALSE;
  WindowNative* native = WindowNative::of(GTK_WINDOW(widget));
  int x = event->x, y = event->y;
  // The root origin is the corner of the frame, decorations included, as in outer_position. The
  // event's own coordinates serve only when there is no GdkWindow.
  if (GdkWindow* gdk = gtk_widget_get_window(widget)) gdk_window_get_root_origin(gdk, &x, &y);
  std::pair<int, int> origin{x, y}, size{event->width, event->height};
  // The cache holds logical pixels while the event carries physical ones: an origin of (100, 50)
  // at scale 2 is reported as (200, 100). A scale change that leaves the logical origin alone
  // sends no Moved.
  if (native->origin != origin) {
    native->origin = origin;
    int scale = gtk_widget_get_scale_factor(widget);
    push(*source, {0, Kind::Moved, PhysicalPosition{x * scale, y * scale}});
  }
  if (native->size != size) {
    native->size = size;
    push(*source, {0, Kind::Resized});
  }
  // FALSE lets GTK's own handling of the signal go on.
  return FALSE;
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  // The loop decides through the close-request protocol; GTK must not destroy the window itself.
  if (std::optional<Source> source = source_of(widget)) push(*source, {0, Kind::CloseRequested});
  return TRUE;
}

void on_destroy(GtkWidget* widget, gpointer) {
  WindowNative* native = WindowNative::of(GTK_WINDOW(widget));
  // Set before the lookup, so the mark is made even when the window has no id or context.
  if (native) native->destroyed = true;
  std::optional<Source> source = source_of(widget);
  if (!source) return;
  // The id was already copied into source, so the Destroyed event still carries it after the
  // removal.
  source->context->window_ids.remove(widget);
  push(*source, {0, Kind::Destroyed});
}

gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer) {
  if (std::optional<Source> source = source_of(widget)) push(*source, {0, Kind::Focused, {}, true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget* widget, GdkEvent*, gpointer) {
  if (std::optional<Source> source = source_of(widget)) push(*source, {0, Kind::Focused, {}, false});
  return FALSE;
}

void on_scale_factor(GtkWidget* widget, GParamSpec*, gpointer) {
  if (std::optional<Source> source = source_of(widget)) push(*source, {0, Kind::ScaleFactorChanged});
}

}  // namespace

void connect_window_events(GtkWindow* window) {
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), nullptr);
  g_signal_connect(window, "notify::scale-factor", G_CALLBACK(on_scale_factor), nullptr);
}

}  // namespace corvel
