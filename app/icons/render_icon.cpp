// Build tool: writes the product's icon at one pixel size as a PNG.
//   nuvel-render-icon <size> <output.png>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/icon_shape.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <size> <output.png>\n", argv[0]);
    return 2;
  }
  std::string_view text = argv[1];
  int size = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
  // from_chars stops at the first non-digit, so the end check is what rejects input such as 32px.
  // The upper bound keeps the buffer at 4096 * 4096 * 4 bytes, 64 MiB, whose indexes fit the int
  // arithmetic in render().
  if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > 4096) {
    std::fprintf(stderr, "%s: not a pixel size: %s\n", argv[0], argv[1]);
    return 2;
  }
  std::vector<guchar> rgba(static_cast<size_t>(size) * size * 4);
  nuvel::icon_shape::render(size, rgba);
  // The pixbuf borrows these bytes and gets no destroy function, so rgba must stay alive and
  // unresized until the unref below.
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4, nullptr, nullptr);
  GError* error = nullptr;
  bool saved = gdk_pixbuf_save(pixbuf, argv[2], "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], error ? error->message : "cannot write");
    if (error) g_error_free(error);
    return 1;
  }
  return 0;
}
