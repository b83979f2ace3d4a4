#pragma once
// A web process that stops answering (a page script that never ends, say) leaves its window
// frozen. Every click, key press or scroll the user gives the page is followed by a script the
// page must answer; unanswered for 10 seconds (or 15 seconds after WebKit itself finds the web
// process unresponsive) a small dialog, transient for the window, offers to wait or to reload. It
// goes away by itself when the page answers. A page waiting on its own alert or print dialog is
// not taken for frozen. Reload stops the web process, which
// then takes the way of every ended web process (web_process_termination).
#include <webkit2/webkit2.h>

namespace corvel {

void watch_responsiveness(WebKitWebView* view);

}  // namespace corvel
