#pragma once
// WebKit refuses a web page's links to local files itself, before any navigation handler hears
// of them; a small page script reports such clicks so that the refusal is logged.
#include <webkit2/webkit2.h>

namespace corvel {

void watch_local_file_links(WebKitWebView* view, WebKitUserContentManager* manager);

}  // namespace corvel
