#include "runtime/desktop/clipboard.h"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>

namespace corvel {
namespace {

GtkClipboard* clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

template <class T>
DesktopAnswer<T>* keep(DesktopAnswer<T> answer) {
  return new DesktopAnswer<T>(std::move(answer));
}

void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  std::unique_ptr<DesktopAnswer<std::optional<std::string>>> answer(
      static_cast<DesktopAnswer<std::optional<std::string>>*>(data));
  (*answer)(text ? std::optional<std::string>(text) : std::nullopt);
}

Image rgba_of(GdkPixbuf* pixbuf) {
  GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
  const int width = gdk_pixbuf_get_width(with_alpha);
  const int height = gdk_pixbuf_get_height(with_alpha);
  const int stride = gdk_pixbuf_get_rowstride(with_alpha);
  const guchar* pixels = gdk_pixbuf_read_pixels(with_alpha);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int row = 0; row < height; ++row) {
    std::memcpy(rgba.data() + static_cast<size_t>(row) * width * 4, pixels + static_cast<size_t>(row) * stride,
                static_cast<size_t>(width) * 4);
  }
  g_object_unref(with_alpha);
  return Image(std::move(rgba), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void on_image(GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
  std::unique_ptr<DesktopAnswer<std::optional<Image>>> answer(static_cast<DesktopAnswer<std::optional<Image>>*>(data));
  (*answer)(pixbuf ? std::optional<Image>(rgba_of(pixbuf)) : std::nullopt);
}

}  // namespace

void read_clipboard_text(DesktopAnswer<std::optional<std::string>> answer) {
  gtk_clipboard_request_text(clipboard(), on_text, keep(std::move(answer)));
}

void write_clipboard_text(const std::string& text) {
  gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
}

void read_clipboard_image(DesktopAnswer<std::optional<Image>> answer) {
  gtk_clipboard_request_image(clipboard(), on_image, keep(std::move(answer)));
}

DesktopResult<void> write_clipboard_image(const Image& image) {
  const auto bytes = rgba_byte_count(image.width(), image.height());
  if (!bytes || image.width() == 0 || image.height() == 0) {
    return fail(std::string("the image's size cannot be put on the clipboard"));
  }
  if (image.rgba().size() != *bytes) {
    return fail("the image has " + std::to_string(image.rgba().size()) + " bytes of pixels, but " +
                std::to_string(image.width()) + " x " + std::to_string(image.height()) + " RGBA pixels need " +
                std::to_string(*bytes));
  }
  GBytes* pixels = g_bytes_new(image.rgba().data(), image.rgba().size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width()),
                                                static_cast<int>(image.height()), static_cast<int>(image.width()) * 4);
  g_bytes_unref(pixels);
  gtk_clipboard_set_image(clipboard(), pixbuf);
  g_object_unref(pixbuf);
  return {};
}

void clear_clipboard() {
  // Clearing gives up only what this program owns, so own it first.
  gtk_clipboard_set_text(clipboard(), "", 0);
  gtk_clipboard_clear(clipboard());
}

}  // namespace corvel
