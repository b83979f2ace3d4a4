#pragma once
// A web view whose web process ended (crashed, killed, over its memory limit, or stopped on
// request) would keep its last frame and then stay white: the page that was there is released
// as on a navigation, and the webview's handler names a page to load, or it is reloaded.
#include <webkit2/webkit2.h>

#include "runtime/pending.h"

namespace corvel {

void connect_web_process_termination(WebKitWebView* view);

WebProcessTermination::Reason termination_reason(WebKitWebProcessTerminationReason reason);
// "crashed", "exceeded its memory limit", "was stopped by the application".
const char* termination_words(WebProcessTermination::Reason reason);

}  // namespace corvel
