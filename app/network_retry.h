#pragma once
// When GIO's network monitor reports the network back, a webview showing the unreachable page
// tries its address again by itself.
namespace corvel {
class Webview;
}

namespace nuvel {

// Main thread. Watches the network from the first call on; the webview is looked after until the
// process ends (a later call for a webview of the same label replaces it).
void retry_when_network_returns(const corvel::Webview& webview);

}  // namespace nuvel
