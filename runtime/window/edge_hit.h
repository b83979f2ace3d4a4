#pragma once
// Which border of a window a point touches, for resizing undecorated windows by their edges.
namespace corvel {

enum class EdgeHit { Client, None, West, East, North, NorthWest, NorthEast, South, SouthWest, SouthEast };

// The point is relative to the window (logical); the border is its width in the same unit.
EdgeHit edge_at(double x, double y, double width, double height, double border);

}  // namespace corvel
