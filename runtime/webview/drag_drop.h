#pragma once
// File drag and drop over a web view becomes window-level DragDrop events posted to the loop;
// the drop is reported to GTK as handled, so the page does not receive it.
#include <webkit2/webkit2.h>

namespace corvel {

void connect_drag_drop(WebKitWebView* view);

}  // namespace corvel
