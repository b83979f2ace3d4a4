/*
 * Positions webviews in their window, either packed into the vertical box or put in a GtkLayout
 * that is made on first need. The stored bounds decide which: once they are set, placing, moving
 * and resizing go through the layout. Automatic resizing stores fractions of the window's inner
 * size, and after a window resize these are turned back into bounds and applied by the same path.
 */
#include "runtime/webview/webview_bounds.h"

#include <algorithm>

#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

// Height of the menu bars packed above the webviews.
int menu_offset(GtkBox* vbox) {
  int offset = 0;
  GList* children = gtk_container_get_children(GTK_CONTAINER(vbox));
  for (GList* c = children; c; c = c->next) {
    if (GTK_IS_MENU_BAR(c->data) && gtk_widget_get_visible(GTK_WIDGET(c->data))) {
      offset += gtk_widget_get_allocated_height(GTK_WIDGET(c->data));
    }
  }
  g_list_free(children);
  return offset;
}

GtkLayout* ensure_layout(WindowWrapper& window) {
  if (window.layout) return window.layout;
  window.layout = GTK_LAYOUT(gtk_layout_new(nullptr, nullptr));
  gtk_box_pack_start(window.vbox, GTK_WIDGET(window.layout), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(window.layout));
  return window.layout;
}

void move_into_layout(WindowWrapper& window, WebviewWrapper& webview, const LogicalRect& bounds) {
  GtkLayout* layout = ensure_layout(window);
  GtkWidget* widget = webview.widget();
  // A GTK widget has one parent, so a webview coming from the box must be removed before it is put
  // in the layout; one already there is only moved.
  if (gtk_widget_get_parent(widget) == GTK_WIDGET(layout)) {
    gtk_layout_move(layout, widget, nearest_pixel(bounds.x), nearest_pixel(bounds.y));
  } else {
    unplace_webview(webview);
    gtk_layout_put(layout, widget, nearest_pixel(bounds.x), nearest_pixel(bounds.y));
  }
  GtkAllocation now;
  gtk_widget_get_allocation(widget, &now);
  SizeLimit limit = size_limit(desktop_area(widget), now.width, now.height, gtk_widget_get_scale_factor(widget));
  // The lower limit of 0 matters because GTK reads a size request of -1 as "use the natural size".
  // Only the request is clamped; the stored bounds keep the values that were asked for.
  gtk_widget_set_size_request(widget, std::clamp(nearest_pixel(bounds.width), 0, limit.width),
                              std::clamp(nearest_pixel(bounds.height), 0, limit.height));
}

}  // namespace

LogicalRect webview_bounds(WindowWrapper& window, WebviewWrapper& webview) {
  if (webview.bounds) return *webview.bounds;
  GtkWidget* widget = webview.widget();
  int x = 0, y = 0;
  // Coordinates are measured in the box, so the menu height is taken off: a webview at y 30 under
  // a 30-pixel menu bar reports y 0.
  if (gtk_widget_get_realized(widget) &&
      gtk_widget_translate_coordinates(widget, GTK_WIDGET(window.vbox), 0, 0, &x, &y)) {
    return {double(x), double(y - menu_offset(window.vbox)), double(gtk_widget_get_allocated_width(widget)),
            double(gtk_widget_get_allocated_height(widget))};
  }
  // Not laid out yet: it will fill the window.
  LogicalSize size = inner_logical_size(window.window);
  return {0, 0, size.width, size.height};
}

void set_webview_bounds(WindowWrapper& window, WebviewWrapper& webview, LogicalRect bounds) {
  webview.bounds = bounds;
  move_into_layout(window, webview, bounds);
}

void place_webview(WindowWrapper& window, WebviewWrapper& webview) {
  if (webview.bounds) return move_into_layout(window, webview, *webview.bounds);
  gtk_box_pack_start(window.vbox, webview.widget(), TRUE, TRUE, 0);
}

void unplace_webview(WebviewWrapper& webview) {
  GtkWidget* widget = webview.widget();
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (parent) gtk_container_remove(GTK_CONTAINER(parent), widget);
}

AutoBoundsRatios bounds_ratios(LogicalRect b, LogicalSize w) {
  // A window side of zero gives ratio 0 instead of a division by zero. For example x 200 in a
  // width of 800 is 0.25, which becomes x 250 at a width of 1000.
  auto ratio = [](double part, double whole) { return whole > 0 ? static_cast<float>(part / whole) : 0.0f; };
  return {ratio(b.x, w.width), ratio(b.y, w.height), ratio(b.width, w.width), ratio(b.height, w.height)};
}

LogicalRect bounds_from_ratios(AutoBoundsRatios r, LogicalSize w) {
  return {r.x * w.width, r.y * w.height, r.width * w.width, r.height * w.height};
}

void set_auto_resize(WindowWrapper& window, WebviewWrapper& webview, bool enabled) {
  if (!enabled) {
    webview.auto_bounds.reset();
    return;
  }
  // This stores ratios but no bounds, so a webview that fills the box stays there until
  // apply_auto_bounds next runs.
  webview.auto_bounds = bounds_ratios(webview_bounds(window, webview), inner_logical_size(window.window));
}

void apply_auto_bounds(RuntimeContext& context, WindowId id) {
  WindowWrapper* window = context.windows.find_live(id);
  if (!window) return;
  LogicalSize size = inner_logical_size(window->window);
  for (auto& webview : window->webviews) {
    if (!webview->auto_bounds || !webview->alive()) continue;
    // The ratios are left as they are, so rounding does not build up over many resizes.
    set_webview_bounds(*window, *webview, bounds_from_ratios(*webview->auto_bounds, size));
  }
}

}  // namespace corvel
