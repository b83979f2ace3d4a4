#pragma once
// The first page's host name is looked up while the web view is still being built and its web
// process started, so that the page's first request need not wait for the name.
#include <webkit2/webkit2.h>

#include <string>

namespace corvel {

// Asks the context's network process to resolve the host of an http(s) address; other
// addresses, and hosts given as numbers, ask for nothing. Main thread.
void prefetch_host_of(WebKitWebContext* context, const std::string& url);

}  // namespace corvel
