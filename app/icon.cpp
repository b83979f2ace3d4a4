#include "app/icon.h"

#include <array>
#include <cstdint>

namespace nuvel {
namespace {

constexpr int kSize = 32;
constexpr int kSamples = 4;  // per axis, per pixel
constexpr uint8_t kRed = 37, kGreen = 99, kBlue = 235;

// Geometry in eighths of a pixel, so every sample point is an integer. The square is inset by
// half a pixel: its edge pixels come out half covered, which softens the outline.
constexpr int kUnit = 8;
constexpr int kLow = kUnit / 2;
constexpr int kHigh = kSize * kUnit - kUnit / 2;
constexpr int kRadius = 8 * kUnit;

constexpr bool inside(int x, int y) {
  if (x < kLow || x > kHigh || y < kLow || y > kHigh) return false;
  auto clamp = [](int v) { return v < kLow + kRadius ? kLow + kRadius : (v > kHigh - kRadius ? kHigh - kRadius : v); };
  const int dx = x - clamp(x);
  const int dy = y - clamp(y);
  return dx * dx + dy * dy <= kRadius * kRadius;
}

// Alpha from the share of sample points that fall inside the rounded square.
constexpr uint8_t coverage(int px, int py) {
  int hits = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const int step = kUnit / kSamples;
      if (inside(px * kUnit + sx * step + step / 2, py * kUnit + sy * step + step / 2)) ++hits;
    }
  }
  return static_cast<uint8_t>(hits * 255 / (kSamples * kSamples));
}

consteval std::array<uint8_t, kSize * kSize * 4> make_icon() {
  std::array<uint8_t, kSize * kSize * 4> rgba{};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int i = (y * kSize + x) * 4;
      rgba[i] = kRed;
      rgba[i + 1] = kGreen;
      rgba[i + 2] = kBlue;
      rgba[i + 3] = coverage(x, y);
    }
  }
  return rgba;
}

constexpr std::array<uint8_t, kSize * kSize * 4> kIcon = make_icon();
static_assert(kIcon.size() == 4096);
static_assert(kIcon[3] == 0, "corner pixels are fully transparent");
static_assert(kIcon[(16 * kSize + 16) * 4 + 3] == 255, "the centre is opaque");

}  // namespace

corvel::Image nuvel_default_icon() { return corvel::Image(std::span<const uint8_t>(kIcon), kSize, kSize); }

}  // namespace nuvel
