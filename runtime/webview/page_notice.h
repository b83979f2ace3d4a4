#pragma once
// A notice about the page, shown in its window below the webviews: something the page asked for
// that the application refused, said to the user instead of nothing happening. One at a time per
// webview; it goes when the user closes it or the webview's next page commits.
#include <webkit2/webkit2.h>

#include <string>

#include "runtime/windows_store.h"

namespace corvel {

void show_page_notice(WindowWrapper& window, WebviewWrapper& webview, const std::string& text);
void close_page_notice(WebKitWebView* view);

}  // namespace corvel
