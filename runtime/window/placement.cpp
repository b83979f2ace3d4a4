/*
 * Works out a new window's size and position on a monitor by arithmetic alone, without touching
 * the toolkit. Sizes are compared and centred in physical pixels and handed back in logical units.
 * place_window fits the size to the work area before centring, so that the position suits the
 * reduced window, and it assigns a result only if the attributes call for one.
 */
#include "runtime/window/placement.h"

#include <algorithm>
#include <cmath>

#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

// The minimum is applied last and wins over a smaller maximum: 500 with minimum 400 and maximum
// 300 gives 400.
double clamp_dimension(double value, std::optional<double> min, std::optional<double> max) {
  if (max) value = std::min(value, *max);
  if (min) value = std::max(value, *min);
  return value;
}

// Widened before multiplying, so the product cannot overflow 32 bits.
int64_t physical(int32_t logical, int scale) { return static_cast<int64_t>(logical) * scale; }

}  // namespace

PhysicalSize initial_physical_size(const WindowAttributes& a, int scale) {
  // The default is 800 by 600 physical pixels, at scale 2 thus 400 by 300 logical. The limits
  // below are logical and bind the default too.
  LogicalSize size = a.inner_size.value_or(LogicalSize{800.0 / scale, 600.0 / scale});
  double width = clamp_dimension(size.width, a.min_width, a.max_width);
  double height = clamp_dimension(size.height, a.min_height, a.max_height);
  return {to_physical_length(width, scale), to_physical_length(height, scale)};
}

PhysicalPosition centered_position(const MonitorArea& monitor, PhysicalSize window) {
  const IntRect& work = monitor.work_area;
  // Signed arithmetic matters: a window wider than the work area gets a negative offset and sticks
  // out on both sides. Width 800 in a work area of 1920 at x 0 gives 560.
  int64_t x = physical(work.x, monitor.scale) + (physical(work.width, monitor.scale) - int64_t{window.width}) / 2;
  int64_t y = physical(work.y, monitor.scale) + (physical(work.height, monitor.scale) - int64_t{window.height}) / 2;
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

Placement place_window(const WindowAttributes& a, const MonitorArea& monitor) {
  Placement placement;
  const int s = monitor.scale;
  PhysicalSize size = initial_physical_size(a, s);
  if (a.prevent_overflow_margin) {
    // A margin larger than the work area gives 0; a negative limit would become a huge unsigned
    // size below.
    int64_t limit_w = std::max<int64_t>(0, physical(monitor.work_area.width, s) - a.prevent_overflow_margin->width);
    int64_t limit_h = std::max<int64_t>(0, physical(monitor.work_area.height, s) - a.prevent_overflow_margin->height);
    // Must be tested before the size is cut, because afterwards it never exceeds the limits.
    bool overflows = size.width > limit_w || size.height > limit_h;
    size.width = static_cast<uint32_t>(std::min<int64_t>(size.width, limit_w));
    size.height = static_cast<uint32_t>(std::min<int64_t>(size.height, limit_h));
    if (overflows) placement.inner_size = LogicalSize{double(size.width) / s, double(size.height) / s};
  }
  if (a.center) {
    PhysicalPosition p = centered_position(monitor, size);
    // Divided as a double, so an odd physical position survives: 561 at scale 2 is 280.5.
    placement.position = LogicalPosition{double(p.x) / s, double(p.y) / s};
  }
  return placement;
}

}  // namespace corvel
