#include "runtime/webview/proxy_url.h"

#include "engine/url/url.h"

namespace corvel {

RuntimeResult<std::string> proxy_address(std::string_view text) {
  auto url = parse_url(text);
  if (!url || (url->scheme != "http" && url->scheme != "socks5")) {
    return fail(RuntimeError(RuntimeError::Kind::InvalidProxyUrl));
  }
  // The reader drops a port that is the scheme's default, so "http://proxy:80" gives a bare ":".
  return url->scheme + "://" + url->hostname() + ":" + url->port_text();
}

}  // namespace corvel
