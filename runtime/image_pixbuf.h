#pragma once
// RGBA images as GDK pixbufs, for window and menu icons.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "runtime/types.h"

namespace corvel {

// A new pixbuf holding a copy of the pixels; null unless the image is non-empty and its bytes
// fill width x height x 4 exactly.
GdkPixbuf* pixbuf_of(const Image& image);

}  // namespace corvel
