/*
 * Paints a window's background beneath its content and sets its title and icon. The transparency
 * flag and the colour live in the window's WindowNative, which the draw handler reads again at
 * each draw. A later colour change therefore needs no new handler, just the stored value and a
 * redraw. connect_background has to come first, since it installs that handler.
 */
#include "runtime/window/window_appearance.h"

#include "runtime/image_pixbuf.h"

#include "runtime/native_data.h"

namespace corvel {
namespace {

gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer) {
  WindowNative* native = WindowNative::of(GTK_WINDOW(widget));
  if (!native || (!native->transparent && !native->background)) return FALSE;
  // Transparency wins over a stored colour.
  Rgba c = native->transparent ? Rgba{} : *native->background;
  cairo_save(cr);
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  // SOURCE replaces the pixels, alpha included, where the default operator would blend over what
  // is there. The save and restore around it keep the operator from reaching the content drawn
  // next.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  // FALSE lets GTK carry on and draw the child widgets over this paint.
  return FALSE;
}

void update_paintable(GtkWindow* window, const WindowNative& native) {
  // App-paintable stops GTK from drawing the theme's own background; with neither transparency nor
  // a colour the theme paints again.
  gtk_widget_set_app_paintable(GTK_WIDGET(window), native.transparent || native.background.has_value());
  gtk_widget_queue_draw(GTK_WIDGET(window));
}

}  // namespace

void connect_background(GtkWindow* window, bool transparent, std::optional<Rgba> color) {
  WindowNative* native = WindowNative::of(window);
  native->transparent = transparent;
  native->background = color;
  if (transparent) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
    // A visual has to be set before the window is realized. On a screen without an RGBA visual the
    // window keeps its default one.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
  }
  g_signal_connect(window, "draw", G_CALLBACK(on_draw), nullptr);
  update_paintable(window, *native);
}

void set_window_background(GtkWindow* window, std::optional<Rgba> color) {
  WindowNative* native = WindowNative::of(window);
  native->background = color;
  update_paintable(window, *native);
}

void set_window_title(GtkWindow* window, std::string_view title) {
  constexpr size_t kMaxTitleBytes = 64 * 1024;
  title = title.substr(0, title.find('\0'));
  if (title.size() > kMaxTitleBytes) {
    // title[end] is the first byte cut off. While it is a UTF-8 continuation byte the cut moves
    // back: a three-byte character starting at byte 65535 moves it from 65536 to 65535, dropping
    // the whole character.
    size_t end = kMaxTitleBytes;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    title = title.substr(0, end);
  }
  gtk_window_set_title(window, std::string(title).c_str());
}

RuntimeResult<void> set_window_icon(GtkWindow* window, const Image& icon) {
  GdkPixbuf* pixbuf = pixbuf_of(icon);
  if (!pixbuf) {
    std::string size = std::to_string(icon.width()) + "x" + std::to_string(icon.height());
    // No byte count means the dimensions themselves are too large; otherwise the pixel data has
    // the wrong length, and the message gives both numbers.
    auto expected = rgba_byte_count(icon.width(), icon.height());
    if (!expected) return fail(RuntimeError(RuntimeError::Kind::InvalidIcon, "a " + size + " image is larger than GDK can make"));
    return fail(RuntimeError(RuntimeError::Kind::InvalidIcon, "the image has " + std::to_string(icon.rgba().size()) +
                                                                  " bytes, a " + size + " RGBA image needs " +
                                                                  std::to_string(*expected)));
  }
  gtk_window_set_icon(window, pixbuf);
  // GTK holds its own reference to the icon, so the local one is released.
  g_object_unref(pixbuf);
  return {};
}

}  // namespace corvel
