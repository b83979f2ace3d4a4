/*
 * Turns GTK's drag signals on a web view into Enter, Over, Drop and Leave messages for the event
 * loop. The handlers share the view's native->drag state: the first motion asks for the dragged
 * URIs and their arrival posts Enter, later motions post Over, and a drop asks for the URIs again
 * and posts Drop when they come. Leave is held back until the loop is idle, so that a drop or a
 * new motion can cancel it.
 */
#include "runtime/webview/drag_drop.h"

#include "runtime/native_data.h"
#include "runtime/runtime_context.h"

namespace corvel {
namespace {

using Kind = DragDropEvent::Kind;

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// GTK's coordinates are in logical pixels and the event's are physical: 100, 50 at scale 2 is
// posted as 200, 100. A view without native data posts nothing.
void post(WebKitWebView* view, Kind kind, int x, int y, std::vector<std::string> paths = {}) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  double scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
  DragDropEvent event{kind, std::move(paths), x * scale, y * scale};
  (void)native->context->proxy.post(message::Webview{native->window_cell->get(), native->id,
                                                     WebviewMessage::synthesized(window_event::DragDrop{event})});
}

std::vector<std::string> paths_of(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* file = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(file);
      g_free(file);
    }
  }
  g_strfreev(uris);
  return paths;
}

// The pointer is over the view again: a pending leave no longer counts, and its position is kept.
WebviewNative* track_pointer(WebKitWebView* view, gint x, gint y) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return nullptr;
  native->drag.leave_pending = false;
  native->drag.x = x;
  native->drag.y = y;
  return native;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebviewNative* native = track_pointer(view, x, y);
  if (!native) return FALSE;
  // Set when the paths are requested, not when they arrive, so motions in between do not request
  // them again.
  if (!native->drag.entered) {
    // Enter is reported once the dragged paths arrive; no over goes before it.
    native->drag.entered = true;
    native->drag.enter_pending = true;
    gtk_drag_get_data(widget, context, uri_list(), time);
  } else if (!native->drag.enter_pending) {
    post(view, Kind::Over, x, y);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  // TRUE claims the drag and ends the emission, so the view's built-in motion handler does not
  // run.
  return TRUE;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                      guint time, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  // A copy, because the drop branch clears the shared state before it posts the position.
  DragState at = native->drag;
  // Answers arrive in the order they were asked for: the enter's paths come before the drop's.
  if (at.enter_pending) {
    // On a quick drop both flags are set when the first data arrives. It is then reported as
    // Enter, at the drop's position, and the second answer finds only dropping set and becomes
    // Drop.
    native->drag.enter_pending = false;
    post(view, Kind::Enter, at.x, at.y, paths_of(data));
  } else if (at.dropping) {
    native->drag = {};
    post(view, Kind::Drop, at.x, at.y, paths_of(data));
    // The drop is reported as successful, with no request that the source delete its data.
    gtk_drag_finish(context, TRUE, FALSE, time);
  }
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  // Besides keeping the position, this clears the leave GTK sent just before, so the queued
  // report_leave posts nothing.
  WebviewNative* native = track_pointer(view, x, y);
  if (!native) return FALSE;
  native->drag.dropping = true;
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

// Clearing the whole state makes the next motion a new Enter. The reference taken in on_leave is
// released here whether or not the leave still counts.
gboolean report_leave(gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  WebviewNative* native = WebviewNative::of(view);
  if (native && native->drag.leave_pending) {
    native->drag = {};
    post(view, Kind::Leave, 0, 0);
  }
  g_object_unref(view);
  return G_SOURCE_REMOVE;
}

// GTK sends a leave right before every drop; the leave counts only when no drop follows it.
void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !native->drag.entered || native->drag.dropping) return;
  native->drag.leave_pending = true;
  g_idle_add(report_leave, g_object_ref(view));
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

}  // namespace

// To be called once per view: GLib does not merge repeated connections, so a second call would run
// each handler twice per signal.
void connect_drag_drop(WebKitWebView* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
}

}  // namespace corvel
