#pragma once
// The page-message channel: `window.ipc.postMessage(x)` in the page reaches the engine's
// page-message handler through WebKit's script-message handler "ipc".
#include <webkit2/webkit2.h>

namespace corvel {

// Registers the handler and adds the `window.ipc` script; must run before any other user script
// is added so that it comes first.
void connect_script_messages(WebKitWebView* view, WebKitUserContentManager* manager);

}  // namespace corvel
