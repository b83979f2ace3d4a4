#pragma once
// Back and forward mouse buttons (8 and 9) on a web view are stopped there and replaced by a page
// script, so that the page can react to them as DOM buttons 3 and 4.
#include <webkit2/webkit2.h>

namespace corvel {

void connect_back_forward_buttons(WebKitWebView* view);

}  // namespace corvel
