#pragma once
// WebKit settings of a new web view from its attributes.
#include <webkit2/webkit2.h>

#include "runtime/pending.h"

namespace corvel {

void apply_webview_settings(WebKitWebView* view, const WebviewAttributes& attributes);
// Transparent: all channels 0; else the colour; else WebKit's default.
void apply_initial_background(WebKitWebView* view, const WebviewAttributes& attributes);
void set_webview_background(WebKitWebView* view, Rgba color);
// Sets the proxy address on the context's website data manager, bypassing no host.
void apply_proxy(WebKitWebContext* context, const std::string& address);

}  // namespace corvel
