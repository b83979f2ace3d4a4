#pragma once
// Monitors of the default display, in physical pixels (GDK's logical rectangles times the
// monitor's scale factor).
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "runtime/window/placement.h"
#include "runtime/types.h"

namespace corvel {

Monitor describe_monitor(GdkMonitor* monitor);
MonitorArea monitor_area(GdkMonitor* monitor);

// The monitor whose logical area contains the logical point, if any.
GdkMonitor* monitor_at_logical_point(double x, double y);
// The monitor whose physical area contains the physical point, if any.
GdkMonitor* monitor_at_physical_point(double x, double y);
GdkMonitor* primary_gdk_monitor();
// The monitor showing most of the window; none before the window is realised.
GdkMonitor* window_gdk_monitor(GtkWindow* window);

std::vector<Monitor> available_monitors();
std::optional<Monitor> primary_monitor();
std::optional<Monitor> current_monitor(GtkWindow* window);
std::optional<Monitor> monitor_from_point(double x, double y);

}  // namespace corvel
