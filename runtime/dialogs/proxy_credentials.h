#pragma once
// A proxy that asks for credentials (407) gets them from the user through a small dialog,
// transient for the window, as desktop browsers do. They are kept in memory for the session only
// (never written anywhere). Servers' own requests for credentials keep the web engine's handling.
#include <webkit2/webkit2.h>

namespace corvel {

void ask_for_proxy_credentials(WebKitWebView* view);

}  // namespace corvel
