#pragma once
// Window background (colour or transparency, painted under the content), icon and title.
#include <gtk/gtk.h>

#include <optional>
#include <string_view>

#include "runtime/error.h"
#include "runtime/types.h"

namespace corvel {

// Installs the painter; the window must carry its WindowNative.
void connect_background(GtkWindow* window, bool transparent, std::optional<Rgba> color);
void set_window_background(GtkWindow* window, std::optional<Rgba> color);

// InvalidIcon when the pixels do not match the size.
RuntimeResult<void> set_window_icon(GtkWindow* window, const Image& icon);

// Sets the title, cut at a NUL and to at most 64 KiB (at a character boundary): an X server
// refuses a longer property, and GDK ends the program on that refusal.
void set_window_title(GtkWindow* window, std::string_view title);

}  // namespace corvel
