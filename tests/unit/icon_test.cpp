/*
 * Samples single pixels of the built-in window icon to check its size, shape and colour without
 * comparing the whole picture.
 */
#include "app/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

struct Pixel {
  uint8_t r, g, b, a;
};

Pixel at(const corvel::Image& image, uint32_t x, uint32_t y) {
  const auto rgba = image.rgba();
  // Rows are stored top to bottom with four bytes per pixel: (16, 16) in a 32-pixel row starts at
  // byte 2112. Nothing checks the range here.
  const size_t i = (y * image.width() + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

TEST(DefaultIcon, IsARoundedBlueSquare) {
  const corvel::Image icon = nuvel::nuvel_default_icon();
  ASSERT_EQ(icon.width(), 32u);
  ASSERT_EQ(icon.height(), 32u);
  ASSERT_EQ(icon.rgba().size(), 4096u);

  for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}, {1u, 1u}}) {
    EXPECT_EQ(at(icon, x, y).a, 0) << x << "," << y;
  }
  const Pixel centre = at(icon, 16, 16);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.b, centre.r);
  EXPECT_GT(centre.b, centre.g);
  // The outline is soft: edge pixels are partly covered.
  for (auto [x, y] : {std::pair{16u, 0u}, {0u, 16u}, {31u, 16u}, {16u, 31u}}) {
    const uint8_t alpha = at(icon, x, y).a;
    EXPECT_GT(alpha, 0) << x << "," << y;
    EXPECT_LT(alpha, 255) << x << "," << y;
  }
}

TEST(DefaultIcon, BorrowsOneConstantBuffer) {
  // Both images are alive while they are compared, so equal addresses mean that neither holds its
  // own copy.
  EXPECT_EQ(nuvel::nuvel_default_icon().rgba().data(), nuvel::nuvel_default_icon().rgba().data());
}

}  // namespace
