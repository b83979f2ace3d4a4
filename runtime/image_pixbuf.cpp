#include "runtime/image_pixbuf.h"

namespace corvel {

GdkPixbuf* pixbuf_of(const Image& image) {
  auto expected = rgba_byte_count(image.width(), image.height());
  if (!expected || image.width() == 0 || image.height() == 0 || image.rgba().size() != *expected) return nullptr;
  GBytes* bytes = g_bytes_new(image.rgba().data(), image.rgba().size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width()),
                                                static_cast<int>(image.height()), static_cast<int>(image.width() * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace corvel
