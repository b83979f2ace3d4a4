#pragma once
// What the product shows when its sign-in page cannot be loaded: its own embedded page, which
// says why in plain words, names the address it tried and offers to try again. A certificate
// failure shows the certificate's problems and nothing of the page; there is no way past it. A
// proxy's refusal names the proxy and what it answered; so does a proxy's question for a user name
// and password that the user declined. A server that wants a certificate of the user's gets a page
// of its own, which names the site and offers to choose one.
#include <optional>
#include <string>

#include "runtime/pending.h"

namespace corvel {
class Webview;
}

namespace nuvel {

// "corvel://localhost/unreachable.html" and a query naming the problem and the address (for a
// network failure also "retry-in", the seconds until the page tries again by itself), or none
// when the web engine's own handling fits (failures that are not about reaching the server, and
// failures of the product's own pages).
std::optional<std::string> unreachable_page(const corvel::LoadFailure& failure);

// The application's load-failure handler: the page above, and for a network failure a retry of
// the address once the network is back.
std::optional<std::string> on_load_failed(const corvel::Webview& webview, const corvel::LoadFailure& failure);

}  // namespace nuvel
