#pragma once
// Where the product's pages may go, decided by what was asked (a link, a form, or the page's own
// load: a script, a frame, history, a redirect) and where to, never by timing. The sign-in origin
// and the allowed provider origins (a build setting) are trusted: they load inside, and their
// pop-ups open as child windows of the product. Links the user follows elsewhere open in the
// user's browser; forms are never handed to it (their data would be lost), and one to an untrusted
// origin is refused with a notice; addresses of any other kind (files, custom schemes, scripts)
// are refused. `policy_table()` is the whole policy; the README shows it.
#include <span>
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

// What the page asked for.
enum class How {
  Link,  // the user followed a link
  Form,  // a form was submitted
  Page,  // the page's own load: a script, a frame, history, a reload, a server's redirect
};

// Where the request goes, as seen from the page that made it.
enum class Destination {
  Internal,  // about:, data:, blob: and the product's own pages
  Trusted,   // the sign-in or an allowed provider origin (for a pop-up: asked by a trusted page)
  Own,       // the requesting page's own origin, not trusted (a provider's page it was sent to)
  Web,       // any other http or https origin
  Mail,      // mailto:
  Other,     // files, custom schemes, scripts, and pop-ups no rule opens
};

struct PolicyRow {
  corvel::NavigationRequest::Kind kind;
  How how;
  Destination to;
  // OpenOutside needs the user's gesture; without one the request is denied.
  corvel::NavigationChoice choice;
};

// The product's navigation policy, row by row; a request no row matches is denied.
std::span<const PolicyRow> policy_table();

corvel::NavigationChoice decide(const TrustedOrigins& trusted, const corvel::NavigationRequest& request);

// The policy over the compiled-in origins; its refusals are logged. An error when the build
// settings do not parse.
corvel::Result<corvel::NavigationPolicy, std::string> sign_in_policy();

}  // namespace nuvel
