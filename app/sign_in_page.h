#pragma once
// What the product shows when the user cancels a site's request for a user name and password:
// its own embedded page, which names the site, says that no sign-in was given and offers to try
// again (which asks again), rather than a white window.
#include <optional>
#include <string>

#include "runtime/pending.h"

namespace nuvel {

// "corvel://localhost/sign-in-needed.html" with the address in its query, for a CredentialsDeclined failure (no proxy) of
// a web address; none for any other.
std::optional<std::string> sign_in_page(const corvel::LoadFailure& failure);

}  // namespace nuvel
