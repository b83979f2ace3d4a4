#include <gtest/gtest.h>

#include "runtime/window/edge_hit.h"
#include "runtime/window/placement.h"

namespace corvel {
namespace {

// Uses one rectangle for both areas, so a test that must tell them apart builds its own
// MonitorArea.
MonitorArea monitor(IntRect work, int scale = 1) { return {work, work, scale}; }

WindowAttributes sized(double width, double height) {
  WindowAttributes a;
  a.inner_size = LogicalSize{width, height};
  return a;
}

TEST(WindowPlacement, CentresInTheWorkAreaDroppingTheOddPixel) {
  WindowAttributes a = sized(481, 301);
  a.center = true;
  // The two areas differ so that centring in the wrong one shows: the full area would give x =
  // (1280 - 481) / 2 = 399, not 269.
  MonitorArea m{{0, 0, 1280, 1024}, {10, 20, 1000, 800}, 1};
  Placement p = place_window(a, m);
  ASSERT_TRUE(p.position);
  EXPECT_EQ(p.position->x, 10 + (1000 - 481) / 2);  // 269, the half pixel dropped
  EXPECT_EQ(p.position->y, 20 + (800 - 301) / 2);   // 269
  EXPECT_FALSE(p.inner_size);
}

TEST(WindowPlacement, CentresInPhysicalPixelsAtScaleTwo) {
  WindowAttributes a = sized(400, 300);  // 800 x 600 physical
  a.center = true;
  Placement p = place_window(a, monitor({0, 0, 1000, 700}, 2));  // 2000 x 1400 physical
  ASSERT_TRUE(p.position);
  // The free width is 2000 - 800 = 1200 physical pixels; half of it is 600, and dividing by the
  // scale gives a logical x of 300.
  EXPECT_EQ(p.position->x, 600 / 2.0);
  EXPECT_EQ(p.position->y, 400 / 2.0);
}

TEST(WindowPlacement, DefaultSizeIs800By600PhysicalClampedByConstraints) {
  WindowAttributes a;
  EXPECT_EQ(initial_physical_size(a, 1), (PhysicalSize{800, 600}));
  // The default is already physical, so doubling the scale leaves it unchanged.
  EXPECT_EQ(initial_physical_size(a, 2), (PhysicalSize{800, 600}));
  a.max_width = 500;
  a.min_height = 700;
  EXPECT_EQ(initial_physical_size(a, 1), (PhysicalSize{500, 700}));
}

TEST(WindowPlacement, PreventOverflowLimitsEachDimensionToTheWorkArea) {
  WindowAttributes a = sized(480, 820);
  a.prevent_overflow_margin = PhysicalSize{0, 0};
  Placement p = place_window(a, monitor({0, 0, 1366, 768}));
  ASSERT_TRUE(p.inner_size);
  EXPECT_EQ(*p.inner_size, (LogicalSize{480, 768}));

  a.prevent_overflow_margin = PhysicalSize{100, 50};
  p = place_window(a, monitor({0, 0, 1366, 768}));
  ASSERT_TRUE(p.inner_size);
  // The margin comes off the work area first: 768 - 50 = 718 caps the height, while 1366 - 100 =
  // 1266 leaves the width of 480 alone.
  EXPECT_EQ(*p.inner_size, (LogicalSize{480, 718}));
}

TEST(WindowPlacement, PreventOverflowKeepsAWindowThatFits) {
  WindowAttributes a = sized(480, 600);
  a.prevent_overflow_margin = PhysicalSize{0, 0};
  EXPECT_FALSE(place_window(a, monitor({0, 0, 1366, 768})).inner_size);
}

TEST(WindowPlacement, OverflowAndCentreTogetherCentreTheClampedSize) {
  WindowAttributes a = sized(480, 820);
  a.prevent_overflow_margin = PhysicalSize{0, 0};
  a.center = true;
  Placement p = place_window(a, monitor({0, 0, 1366, 768}));
  ASSERT_TRUE(p.position);
  // Clamping comes before centring, so y = (768 - 768) / 2 = 0; the requested height of 820 would
  // give -26.
  EXPECT_EQ(*p.position, (LogicalPosition{443, 0}));
}

TEST(EdgeHit, BordersAndCornersOfA100By80Window) {
  struct Case {
    double x, y;
    EdgeHit hit;
  };
  // With a border of 5, a point at exactly 5 from the left and top already belongs to the client
  // area.
  const Case cases[] = {
      {50, 40, EdgeHit::Client},   {2, 40, EdgeHit::West},       {97, 40, EdgeHit::East},
      {50, 1, EdgeHit::North},     {50, 79, EdgeHit::South},     {0, 0, EdgeHit::NorthWest},
      {99, 0, EdgeHit::NorthEast}, {0, 79, EdgeHit::SouthWest},  {96, 76, EdgeHit::SouthEast},
      {5, 5, EdgeHit::Client},     {94.9, 74.9, EdgeHit::Client},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(edge_at(c.x, c.y, 100, 80, 5), c.hit);
  }
  // A window narrower than both borders touches left and right at once: no edge.
  EXPECT_EQ(edge_at(4, 40, 8, 80, 5), EdgeHit::None);
}

}  // namespace
}  // namespace corvel
