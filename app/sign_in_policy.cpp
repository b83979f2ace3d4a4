/*
 * Decides for each navigation or pop-up request whether it loads, opens a related window, goes to
 * the user's browser or is refused. sign_in_policy() parses the build settings once through
 * trusted_origins() and stores the result in a callback; that callback runs decide(), which parses
 * the address and hands it to the rule set for new windows or for ordinary navigation. Origins are
 * compared as plain strings, so both sides must come in the form window_origin() gives.
 */
#include "app/sign_in_policy.h"

#include <algorithm>
#include <sstream>

#include "engine/manager/webview_preparation.h"
#include "engine/url/address_for_log.h"
#include "engine/url/url.h"
#include "runtime/log.h"

namespace nuvel {
namespace {

using corvel::NavigationChoice;
using corvel::NavigationRequest;

bool is_web(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Documents a page makes itself, and the product's own embedded pages.
bool is_page_internal(const corvel::Url& url, const std::string& text) {
  if (url.scheme == "about" || url.scheme == "data" || url.scheme == "blob") return true;
  return corvel::window_origin(text) == corvel::kAssetOrigin;
}

corvel::Result<std::string, std::string> web_origin(const std::string& text) {
  // Only a bare origin passes: an entry with a path such as /login, a query, a fragment or
  // credentials is an error, not silently cut down to its origin.
  auto url = corvel::parse_url(text);
  if (!url || !is_web(url->scheme) || url->hostname().empty() || url->pathname() != "/" || url->query ||
      url->fragment || url->has_credentials()) {
    return corvel::fail("not an http or https origin: " + text);
  }
  return corvel::window_origin(text);
}

NavigationChoice decide_new_window(const TrustedOrigins& trusted, const NavigationRequest& request,
                                   const corvel::Url& url) {
  const bool from_trusted = trusted.contains(request.frame_origin);
  // window.open("about:blank") first, then the address: common for sign-in pop-ups.
  if (request.url == "about:blank") return from_trusted ? NavigationChoice::CreateRelated : NavigationChoice::Deny;
  const bool web = is_web(url.scheme);
  // Both ends must be trusted. A trusted page opening an untrusted web address falls through to
  // the next rule: the browser with a user gesture, refusal without one.
  if (web && from_trusted && trusted.contains(corvel::window_origin(request.url))) {
    return NavigationChoice::CreateRelated;
  }
  // Only the user sends things to the browser; a page cannot do it on its own.
  if ((web || url.scheme == "mailto") && request.user_gesture) return NavigationChoice::OpenOutside;
  return NavigationChoice::Deny;
}

NavigationChoice decide_navigation(const TrustedOrigins& trusted, const NavigationRequest& request,
                                   const corvel::Url& url) {
  if (is_page_internal(url, request.url)) return NavigationChoice::Allow;
  if (is_web(url.scheme)) {
    // WebKit does not tell a frame's navigation from the page's, so loads the user did not ask
    // for (frames, redirects) stay with the page; a pop-up follows its provider's flow anywhere.
    if (!request.user_gesture || request.from_popup || trusted.contains(corvel::window_origin(request.url))) {
      return NavigationChoice::Allow;
    }
    // Reached only for a user gesture in a window that is not a pop-up, towards an untrusted
    // origin.
    return NavigationChoice::OpenOutside;
  }
  if (url.scheme == "mailto" && request.user_gesture) return NavigationChoice::OpenOutside;
  return NavigationChoice::Deny;
}

}  // namespace

bool TrustedOrigins::contains(const std::string& origin) const {
  // Exact match, with no subdomain or prefix matching: trusting one host does not extend to hosts
  // beneath it.
  return origin == sign_in || std::find(providers.begin(), providers.end(), origin) != providers.end();
}

corvel::Result<TrustedOrigins, std::string> trusted_origins(const std::string& sign_in_url,
                                                            const std::string& provider_origins) {
  auto sign_in = corvel::parse_url(sign_in_url);
  if (!sign_in || !is_web(sign_in->scheme)) return corvel::fail("the sign-in address is not an http or https URL: " + sign_in_url);
  TrustedOrigins trusted{corvel::window_origin(sign_in_url), {}};
  std::istringstream words(provider_origins);
  // Extraction splits on runs of whitespace, so an empty list simply leaves providers empty and
  // extra spaces do no harm. Repeated entries are kept, which does not change what contains()
  // answers.
  for (std::string word; words >> word;) {
    auto origin = web_origin(word);
    // One bad entry fails the whole list, and with it sign_in_policy(), so no policy is ever built
    // from a partial set of origins.
    if (!origin) return corvel::fail("an allowed provider origin is " + origin.error());
    trusted.providers.push_back(*origin);
  }
  return trusted;
}

NavigationChoice decide(const TrustedOrigins& trusted, const NavigationRequest& request) {
  auto url = corvel::parse_url(request.url);
  // The rule sets receive a parsed URL, so an address that does not parse is refused before either
  // runs.
  if (!url) return NavigationChoice::Deny;
  return request.kind == NavigationRequest::Kind::NewWindow ? decide_new_window(trusted, request, *url)
                                                            : decide_navigation(trusted, request, *url);
}

corvel::Result<corvel::NavigationPolicy, std::string> sign_in_policy() {
  auto trusted = trusted_origins(NUVEL_REMOTE_URL, NUVEL_ALLOWED_PROVIDER_ORIGINS);
  if (!trusted) return corvel::fail(trusted.error());
  corvel::NavigationPolicy policy;
  // The origins are captured by value because the callback outlives this function's local result.
  policy.decide = [trusted = *trusted](const NavigationRequest& request) {
    NavigationChoice choice = decide(trusted, request);
    if (choice == NavigationChoice::Deny) {
      corvel::log::warn("nuvel::navigation",
                        "refused to open `" + corvel::address_for_log(request.url) + "` from " + request.frame_origin);
    }
    return choice;
  };
  policy.popup_size = {480, 640};
  return policy;
}

}  // namespace nuvel
