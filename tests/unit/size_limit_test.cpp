// How large a page may make its window and where it may put it: the desktop's extent, what the
// window already has, and what a native window takes.
#include "runtime/window/size_limit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using corvel::Area;

// Two monitors side by side, the second one taller: 1920 + 1280 wide, 1200 high.
const Area kTwoMonitors{0, 0, 3200, 1200};

TEST(SizeLimit, EndsAtTheDesktopUnlessTheWindowIsAlreadyLarger) {
  struct Case {
    const char* what;
    std::optional<Area> desktop;
    int current_width, current_height, scale;
    int width, height;
  };
  const Case cases[] = {
      {"a new window on two monitors", kTwoMonitors, 0, 0, 1, 3200, 1200},
      {"a window the user made taller than the desktop keeps its height", kTwoMonitors, 800, 1500, 1, 3200, 1500},
      {"no display: what a native window takes", std::nullopt, 0, 0, 1, 16383, 16383},
      {"no display, at scale 2", std::nullopt, 0, 0, 2, 8191, 8191},
      {"a desktop past what a native window takes", Area{0, 0, 40000, 20000}, 0, 0, 1, 16383, 16383},
      {"the same at scale 2", Area{0, 0, 40000, 20000}, 0, 0, 2, 8191, 8191},
      {"a current size past the native limit", kTwoMonitors, 20000, 100, 1, 16383, 1200},
  };
  for (const Case& c : cases) {
    corvel::SizeLimit limit = corvel::size_limit(c.desktop, c.current_width, c.current_height, c.scale);
    EXPECT_EQ(limit.width, c.width) << c.what;
    EXPECT_EQ(limit.height, c.height) << c.what;
  }
}

TEST(SizeLimit, LengthsAreWholePixelsOfAtLeastOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::pair<double, int> cases[] = {{800.4, 800}, {16383, 3200}, {1e300, 3200}, {-5, 1},
                                          {0, 1},       {nan, 1},      {3199.6, 3200}};
  for (const auto& [asked, given] : cases) EXPECT_EQ(corvel::bounded_length(asked, 3200), given) << asked;
}

TEST(SizeLimit, APositionKeepsTheWindowsCornerOnTheDesktop) {
  const Area right_of_primary{-1280, -200, 3200, 1400};
  struct Case {
    std::optional<Area> desktop;
    double x, y;
    std::pair<int, int> given;
  };
  const Case cases[] = {
      {kTwoMonitors, 100, 200, {100, 200}},
      {kTwoMonitors, 16383, 16383, {3199, 1199}},
      {kTwoMonitors, -20, 4000, {0, 1199}},
      {kTwoMonitors, 1e300, -1e300, {3199, 0}},
      {right_of_primary, -1000, -100, {-1000, -100}},
      {right_of_primary, -5000, 5000, {-1280, 1199}},
      {std::nullopt, 1e300, -20, {16383, -20}},
  };
  for (const Case& c : cases) EXPECT_EQ(corvel::bounded_position(c.desktop, c.x, c.y), c.given) << c.x << "," << c.y;
}

}  // namespace
