#pragma once
// How large a page may make its window or webview, and where it may put the window: as a screen
// can show them. A window larger than all monitors together shows nothing more, yet costs its
// buffers (a 16,383-pixel square holds gigabytes), so requests end at the desktop's extent.
#include <optional>
#include <utility>

namespace corvel {

// A rectangle in GTK's logical pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
};

struct SizeLimit {
  int width = 0, height = 0;
};

// The most a window or webview of this scale may be given: the desktop's extent, or its current
// size where that is larger (a request never shrinks what the user already has), and never more
// than a native window takes (kMaxWindowPixels device pixels). Without a desktop, only the latter.
SizeLimit size_limit(const std::optional<Area>& desktop, int current_width, int current_height, int scale);

// A width or height in whole logical pixels: at least 1, at most `most`; not-a-number gives 1.
int bounded_length(double logical, int most);

// A window's top-left corner kept on the desktop, or within what a native window takes when
// there is none.
std::pair<int, int> bounded_position(const std::optional<Area>& desktop, double x, double y);

}  // namespace corvel
