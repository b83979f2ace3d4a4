#pragma once
// Resizing undecorated windows from their edges: the webview widget watches the pointer near the
// window border, shows the edge's cursor and starts the toolkit's resize drag.
#include <gtk/gtk.h>

#include <optional>

#include "runtime/window/edge_hit.h"

namespace corvel {

// The toolkit edge of a hit; none for client and none.
std::optional<GdkWindowEdge> window_edge(EdgeHit hit);

// Adds the event mask and handlers to the webview widget.
void attach_edge_resize(GtkWidget* widget);

}  // namespace corvel
