/*
 * Copies an image's RGBA bytes into a reference-counted buffer that a new pixbuf reads from.
 */
#include "runtime/image_pixbuf.h"

namespace corvel {

GdkPixbuf* pixbuf_of(const Image& image) {
  // Multiplied in 64 bits, so large dimensions cannot wrap and match by accident.
  uint64_t expected = uint64_t{image.width()} * image.height() * 4;
  if (image.width() == 0 || image.height() == 0 || image.rgba().size() != expected) return nullptr;
  GBytes* bytes = g_bytes_new(image.rgba().data(), image.rgba().size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width()),
                                                static_cast<int>(image.height()), static_cast<int>(image.width() * 4));
  // The pixbuf keeps its own reference.
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace corvel
