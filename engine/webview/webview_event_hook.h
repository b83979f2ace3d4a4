#pragma once
// Turns native webview events (file drags over a webview that is not a whole webview window)
// into script events, then hands them to the application's webview event listeners.
#include "runtime/types.h"

namespace corvel {

class Webview;

// The webview manager's hook, installed on every webview. Runs on the main thread.
void on_webview_event(const Webview& webview, const WebviewEvent& event);

}  // namespace corvel
