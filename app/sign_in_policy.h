#pragma once
// Where the product's pages may go. The sign-in origin and the allowed provider origins (a build
// setting) are trusted: their pop-ups open as child windows of the product, and the main window
// stays on them. Links the user follows elsewhere open in the user's browser; addresses of any
// other kind (files, custom schemes, scripts) are refused.
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/manager/navigation_policy.h"

namespace nuvel {

struct TrustedOrigins {
  std::string sign_in;                 // origin of the sign-in application
  std::vector<std::string> providers;  // origins of the allowed sign-in providers
  bool contains(const std::string& origin) const;
};

// Reads the sign-in address and a space-separated list of provider origins; an entry that is
// not an http or https origin is an error naming it.
corvel::Result<TrustedOrigins, std::string> trusted_origins(const std::string& sign_in_url,
                                                            const std::string& provider_origins);

corvel::NavigationChoice decide(const TrustedOrigins& trusted, const corvel::NavigationRequest& request);

// The policy over the compiled-in origins; its refusals are logged. An error when the build
// settings do not parse.
corvel::Result<corvel::NavigationPolicy, std::string> sign_in_policy();

}  // namespace nuvel
