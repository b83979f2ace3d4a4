/*
 * Renders the 32 x 32 window icon during compilation and wraps the constant bytes in an image.
 */
#include "app/icon.h"

#include <array>
#include <cstdint>

#include "app/icon_shape.h"

namespace nuvel {
namespace {

constexpr int kSize = 32;

consteval std::array<uint8_t, kSize * kSize * 4> make_icon() {
  std::array<uint8_t, kSize * kSize * 4> rgba{};
  icon_shape::render(kSize, rgba);
  return rgba;
}

constexpr std::array<uint8_t, kSize * kSize * 4> kIcon = make_icon();
static_assert(kIcon.size() == 4096);
static_assert(kIcon[3] == 0, "corner pixels are fully transparent");
// Row 16, column 16 is pixel 528, so its alpha byte is at 528 * 4 + 3 = 2115.
static_assert(kIcon[(16 * kSize + 16) * 4 + 3] == 255, "the centre is opaque");

}  // namespace

corvel::Image nuvel_default_icon() { return corvel::Image(std::span<const uint8_t>(kIcon), kSize, kSize); }

}  // namespace nuvel
