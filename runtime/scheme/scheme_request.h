#pragma once
// Custom URI schemes: WebKit's scheme requests become HttpRequests for the engine's handler,
// and its answer (from any thread, once) finishes the request on the main thread.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "runtime/scheme/http.h"

namespace corvel {

class RuntimeContext;

// Registers the scheme on the context (declared secure), once per context. Each request goes to
// the handler of that scheme that the requesting web view was created with, so web views sharing
// a context each keep their own (the asset scheme answers with the requesting page's origin).
void register_scheme(WebKitWebContext* web_context, const std::string& scheme, std::shared_ptr<RuntimeContext> context);

// Finishes, with an error, the requests of the view whose handler let go of them unanswered: its
// page is gone (a main-frame load committed, or the view was destroyed).
void release_parked_requests(WebKitWebView* view);

// The label a web view carries under "webview_id"; empty when it carries none.
std::string webview_label(WebKitWebView* view);
void set_webview_label(WebKitWebView* view, const std::string& label);

}  // namespace corvel
