#pragma once
// The proxy address WebKit is given for a webview's proxy URL.
#include <string>
#include <string_view>

#include "runtime/error.h"

namespace corvel {

// Accepts "http" and "socks5" URLs only and answers "<scheme>://<host>:<port>": the colon is
// always written; the port is empty when the URL has none or gives the scheme's default port;
// an IPv6 host keeps its square brackets. Anything else is `InvalidProxyUrl`.
RuntimeResult<std::string> proxy_address(std::string_view url);

}  // namespace corvel
