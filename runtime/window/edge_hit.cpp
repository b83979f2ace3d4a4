/*
 * Collects one flag for each window side a point touches and uses their sum as an index into a
 * table of edges and corners.
 */
#include "runtime/window/edge_hit.h"

#include <iterator>

namespace corvel {
namespace {

// Flags left 1, right 2, top 4, bottom 8.
constexpr EdgeHit kEdges[] = {EdgeHit::Client, EdgeHit::West,      EdgeHit::East,      EdgeHit::None,
                              EdgeHit::North,  EdgeHit::NorthWest, EdgeHit::NorthEast, EdgeHit::None,
                              EdgeHit::South,  EdgeHit::SouthWest, EdgeHit::SouthEast};

}  // namespace

EdgeHit edge_at(double x, double y, double width, double height, double border) {
  int flags = 0;
  if (x < border) flags |= 1;
  // With width 800 and border 5, whole pixels 0 to 4 are left and 795 to 799 right. Points outside
  // the window count too.
  if (x >= width - border) flags |= 2;
  if (y < border) flags |= 4;
  if (y >= height - border) flags |= 8;
  // Left and bottom give 1 + 8 = 9, SouthWest. Opposite sides together, possible in a very small
  // window, give None: 3 and 7 through the table, sums from 11 up through the bound.
  return flags < static_cast<int>(std::size(kEdges)) ? kEdges[flags] : EdgeHit::None;
}

}  // namespace corvel
