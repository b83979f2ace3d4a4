#pragma once
// The page handlers of a pending webview, connected to its web view. A handler the pending
// webview does not carry is not connected, and WebKit's default applies.
#include <webkit2/webkit2.h>

#include "runtime/native_data.h"

namespace corvel {

// Navigation policy, new windows, page load (and the first-commit script flush), permissions
// and the page's own close request.
void connect_page_handlers(WebKitWebView* view, const WebviewNative& native);

// Downloads are reported by the web context; its web views' handlers answer them.
void connect_download_handlers(WebKitWebContext* context);

}  // namespace corvel
