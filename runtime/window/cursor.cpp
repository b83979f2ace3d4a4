/*
 * Translates cursor icons into cursor names and sets the named cursor on a window's GdkWindow. A
 * hidden pointer is just another name, "none", so shape and visibility travel through the same
 * call. Nothing is remembered here: to show the pointer again, the caller must pass the icon
 * again.
 */
#include "runtime/window/cursor.h"

namespace corvel {

// Returns string literals, which the caller may keep and must not free. A value outside the
// enumerators gives "default".
const char* cursor_name(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::Default: return "default";
    case CursorIcon::Crosshair: return "crosshair";
    case CursorIcon::Hand: return "pointer";
    case CursorIcon::Arrow: return "arrow";
    case CursorIcon::Move: return "move";
    case CursorIcon::Text: return "text";
    case CursorIcon::Wait: return "wait";
    case CursorIcon::Help: return "help";
    case CursorIcon::Progress: return "progress";
    case CursorIcon::NotAllowed: return "not-allowed";
    case CursorIcon::ContextMenu: return "context-menu";
    case CursorIcon::Cell: return "cell";
    case CursorIcon::VerticalText: return "vertical-text";
    case CursorIcon::Alias: return "alias";
    case CursorIcon::Copy: return "copy";
    case CursorIcon::NoDrop: return "no-drop";
    case CursorIcon::Grab: return "grab";
    case CursorIcon::Grabbing: return "grabbing";
    case CursorIcon::AllScroll: return "all-scroll";
    case CursorIcon::ZoomIn: return "zoom-in";
    case CursorIcon::ZoomOut: return "zoom-out";
    case CursorIcon::EResize: return "e-resize";
    case CursorIcon::NResize: return "n-resize";
    case CursorIcon::NeResize: return "ne-resize";
    case CursorIcon::NwResize: return "nw-resize";
    case CursorIcon::SResize: return "s-resize";
    case CursorIcon::SeResize: return "se-resize";
    case CursorIcon::SwResize: return "sw-resize";
    case CursorIcon::WResize: return "w-resize";
    case CursorIcon::EwResize: return "ew-resize";
    case CursorIcon::NsResize: return "ns-resize";
    case CursorIcon::NeswResize: return "nesw-resize";
    case CursorIcon::NwseResize: return "nwse-resize";
    case CursorIcon::ColResize: return "col-resize";
    case CursorIcon::RowResize: return "row-resize";
  }
  return "default";
}

void apply_cursor(GtkWindow* window, CursorIcon icon, bool visible) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realised has no GdkWindow. The request is then dropped, not stored, so it
  // has to be repeated after realisation.
  if (!gdk) return;
  // GDK returns null for a name it cannot find in the cursor theme. Setting null makes the window
  // use its parent's cursor.
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdk), visible ? cursor_name(icon) : "none");
  gdk_window_set_cursor(gdk, cursor);
  // The GdkWindow holds its own reference, so the one from creation is dropped; g_object_unref
  // does not accept null.
  if (cursor) g_object_unref(cursor);
}

}  // namespace corvel
