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

// WebKit runs a page-opened view's page with its opener's user content manager (scripts and
// script-message handlers), whatever manager the view was given. This records that sharing for
// as long as the view lives.
void share_content_manager(WebKitWebView* view, WebKitWebView* opener);

// Whether pages of page-opened views post on this manager too: a message on it then cannot be
// told to come from the view it was registered for.
bool shared_with_page_opened_views(WebKitUserContentManager* manager);

}  // namespace corvel
