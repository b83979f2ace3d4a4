/*
 * Turns requested window sizes and positions into whole logical pixels that fit the desktop and
 * the largest native window.
 */
#include "runtime/window/size_limit.h"

#include <algorithm>
#include <cmath>

#include "runtime/window/window_geometry.h"

namespace corvel {

SizeLimit size_limit(const std::optional<Area>& desktop, int current_width, int current_height, int scale) {
  // The maximum is in device pixels, so scale 2 halves it here; a scale of 0 counts as 1 and
  // cannot divide by zero.
  const int most = kMaxWindowPixels / std::max(1, scale);
  if (!desktop) return {most, most};
  auto limit = [most](int extent, int current) { return std::clamp(std::max(extent, current), 1, most); };
  return {limit(desktop->width, current_width), limit(desktop->height, current_height)};
}

int bounded_length(double logical, int most) { return std::clamp(nearest_pixel(logical), 1, std::max(1, most)); }

std::pair<int, int> bounded_position(const std::optional<Area>& desktop, double x, double y) {
  int px = nearest_pixel(x), py = nearest_pixel(y);
  if (!desktop || desktop->width <= 0 || desktop->height <= 0) return {px, py};
  // The last valid pixel is one before the edge: x 0 and width 1920 turn a request for 2000 into
  // 1919.
  return {std::clamp(px, desktop->x, desktop->x + desktop->width - 1),
          std::clamp(py, desktop->y, desktop->y + desktop->height - 1)};
}

}  // namespace corvel
