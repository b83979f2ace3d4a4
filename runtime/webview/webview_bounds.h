#pragma once
// Where a webview sits in its window. A webview fills the window's vertical box until it is
// given explicit bounds; from then on it lives in a layout packed into the box, at its bounds.
// Bounds are logical pixels relative to the area below the window's menu bar.
#include "runtime/runtime_context.h"
#include "runtime/windows_store.h"

namespace corvel {

LogicalRect webview_bounds(WindowWrapper& window, WebviewWrapper& webview);
void set_webview_bounds(WindowWrapper& window, WebviewWrapper& webview, LogicalRect bounds);
// Puts the webview widget into the window: the box (expand, fill), or the layout at its bounds.
void place_webview(WindowWrapper& window, WebviewWrapper& webview);
// Takes the webview widget out of its container, keeping it alive.
void unplace_webview(WebviewWrapper& webview);

AutoBoundsRatios bounds_ratios(LogicalRect bounds, LogicalSize window);
LogicalRect bounds_from_ratios(AutoBoundsRatios ratios, LogicalSize window);

// Turns automatic bounds on (ratios of the current bounds) or off.
void set_auto_resize(WindowWrapper& window, WebviewWrapper& webview, bool enabled);
// After a window resize: every webview with automatic bounds follows its ratios.
void apply_auto_bounds(RuntimeContext& context, WindowId id);

}  // namespace corvel
