#pragma once
// Where and how large a new window opens: centring on a monitor's work area and keeping the
// window on screen. Pure arithmetic over the monitor's logical rectangles.
#include <cstdint>
#include <optional>

#include "runtime/pending.h"
#include "runtime/types.h"

namespace corvel {

struct IntRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

struct MonitorArea {
  IntRect geometry;   // logical
  IntRect work_area;  // logical
  int scale = 1;      // integer scale factor
};

struct Placement {
  std::optional<LogicalSize> inner_size;   // replaces the configured size
  std::optional<LogicalPosition> position; // replaces the configured position
};

// The configured inner size (or 800 x 600 physical) clamped by the size constraints, physical.
PhysicalSize initial_physical_size(const WindowAttributes& attributes, int scale);

// The top-left corner that centres a window of the physical size in the work area, physical.
PhysicalPosition centered_position(const MonitorArea& monitor, PhysicalSize window);

// Applies prevent-overflow and centring on the monitor.
Placement place_window(const WindowAttributes& attributes, const MonitorArea& monitor);

}  // namespace corvel
