#pragma once
// Resizing undecorated windows from their edges: the webview widget watches the pointer near the
// window border, shows the edge's cursor and starts the toolkit's resize drag.
#include <gtk/gtk.h>

#include <optional>

namespace corvel {

enum class EdgeHit { Client, None, West, East, North, NorthWest, NorthEast, South, SouthWest, SouthEast };

// Which edge a point (relative to the window, logical) touches, with a border of the given width.
EdgeHit edge_at(double x, double y, double width, double height, double border);

// The toolkit edge of a hit; none for client and none.
std::optional<GdkWindowEdge> window_edge(EdgeHit hit);

// Adds the event mask and handlers to the webview widget.
void attach_edge_resize(GtkWidget* widget);

}  // namespace corvel
