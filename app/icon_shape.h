#pragma once
// The product's mark at any pixel size: a blue rounded square. The window icon and every
// installed icon are drawn by this one function, so they cannot drift apart.
#include <cstdint>

namespace nuvel::icon_shape {

constexpr uint8_t kRed = 37, kGreen = 99, kBlue = 235;

namespace detail {

constexpr int kSamples = 4;  // per axis, per pixel
// Geometry in eighths of a pixel, so every sample point is an integer. The square is inset by
// half a pixel: its edge pixels come out half covered, which softens the outline.
constexpr int kUnit = 8;

constexpr bool inside(int size, int x, int y) {
  const int low = kUnit / 2;
  const int high = size * kUnit - kUnit / 2;
  const int radius = size * kUnit / 4;
  if (x < low || x > high || y < low || y > high) return false;
  auto clamp = [&](int v) { return v < low + radius ? low + radius : (v > high - radius ? high - radius : v); };
  const int dx = x - clamp(x);
  const int dy = y - clamp(y);
  return static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy <= static_cast<int64_t>(radius) * radius;
}

}  // namespace detail

// Alpha of pixel (px, py) of a size x size icon: the share of sample points inside the square.
constexpr uint8_t alpha(int size, int px, int py) {
  using namespace detail;
  int hits = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const int step = kUnit / kSamples;
      if (inside(size, px * kUnit + sx * step + step / 2, py * kUnit + sy * step + step / 2)) ++hits;
    }
  }
  return static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
}

// Straight (not premultiplied) RGBA, rows top to bottom, into `out` of size * size * 4 bytes.
template <class Out>
constexpr void render(int size, Out& out) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int i = (y * size + x) * 4;
      out[i] = kRed;
      out[i + 1] = kGreen;
      out[i + 2] = kBlue;
      out[i + 3] = alpha(size, x, y);
    }
  }
}

}  // namespace nuvel::icon_shape
