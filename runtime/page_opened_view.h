#pragma once
// Web views a page opened (window.open, a link with a target): related to their opener's web
// view, shown when WebKit says they are ready, sized by the page's window features, titled by
// their page, and closed together with their window by the page's `window.close()`.
#include <webkit2/webkit2.h>

#include "runtime/types.h"

namespace corvel {

class RuntimeContext;
class WebviewWrapper;

// The webview while its web view lives, or null.
WebviewWrapper* find_live_webview(RuntimeContext& context, WebviewId id);

// Connects the behaviour above; the view's window stays hidden until ready-to-show.
void connect_page_opened_view(WebKitWebView* view);

}  // namespace corvel
