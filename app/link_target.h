#pragma once
// Links into the product: what the main window loads for a link the desktop hands over (the
// product's own URL scheme) or an address given on its command line. Links come from outside
// (an e-mail, another program, the browser after a sign-in), so anything that is not plainly a
// page of a trusted origin is refused.
#include <cstddef>
#include <string>
#include <string_view>

#include "app/sign_in_policy.h"

namespace nuvel {

// Longer links are refused.
inline constexpr size_t kLinkLimit = 8 * 1024;

// "<scheme>:/<path>?<query>#<fragment>" and "<scheme>://<path>..." become
// "<sign-in origin>/<path>?<query>#<fragment>"; an http or https address whose origin is the
// sign-in origin or a provider's stays as it is. Anything else is refused, saying why: another
// scheme or origin, a path that could leave the origin ("..", encoded slashes, backslashes),
// control characters, credentials, or more than kLinkLimit bytes.
corvel::Result<std::string, std::string> link_target(const TrustedOrigins& trusted, const std::string& scheme,
                                                     std::string_view link);

}  // namespace nuvel
