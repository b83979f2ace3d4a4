#pragma once
// A web process that stops answering (a page script that never ends, say) leaves its window
// frozen. After 15 seconds of it a small dialog, transient for the window, offers to wait or to
// reload; it goes away by itself when the page answers again. Reload stops the web process, which
// then takes the way of every ended web process (web_process_termination).
#include <webkit2/webkit2.h>

namespace corvel {

void watch_responsiveness(WebKitWebView* view);

}  // namespace corvel
