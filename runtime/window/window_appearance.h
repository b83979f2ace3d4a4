#pragma once
// Window background (colour or transparency, painted under the content) and window icon.
#include <gtk/gtk.h>

#include <optional>

#include "runtime/error.h"
#include "runtime/types.h"

namespace corvel {

// Installs the painter; the window must carry its WindowNative.
void connect_background(GtkWindow* window, bool transparent, std::optional<Rgba> color);
void set_window_background(GtkWindow* window, std::optional<Rgba> color);

// InvalidIcon when the pixels do not match the size.
RuntimeResult<void> set_window_icon(GtkWindow* window, const Image& icon);

}  // namespace corvel
