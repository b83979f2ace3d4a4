/*
 * Decides what happens to each navigation or new-window request by reducing it to three values,
 * its kind, how it was started and where it leads, and looking these up in a table. sign_in_policy
 * reads the origins once from the build settings and gives the engine a callback that runs decide
 * and logs what was turned down. how and destination do the sorting, and kPolicy holds the
 * outcomes. Whatever does not parse or has no row is denied.
 */
#include "app/sign_in_policy.h"

#include <algorithm>
#include <span>
#include <sstream>

#include "engine/manager/webview_preparation.h"
#include "engine/url/address_for_log.h"
#include "engine/url/url.h"
#include "runtime/log.h"

namespace nuvel {
namespace {

using corvel::NavigationChoice;
using corvel::NavigationRequest;
using Kind = NavigationRequest::Kind;
using Choice = NavigationChoice;

bool is_web(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Documents a page makes itself, and the product's own embedded pages.
bool is_page_internal(const corvel::Url& url, const std::string& text) {
  // These schemes count as internal whatever follows them. Other addresses do only when their
  // origin is that of the embedded pages.
  if (url.scheme == "about" || url.scheme == "data" || url.scheme == "blob") return true;
  return corvel::window_origin(text) == corvel::kAssetOrigin;
}

corvel::Result<std::string, std::string> web_origin(const std::string& text) {
  auto url = corvel::parse_url(text);
  // Accepts a bare origin only. An entry with a path such as /login, a query, a fragment or
  // credentials is an error rather than being cut down, so a setting never covers more than it
  // appears to say.
  if (!url || !is_web(url->scheme) || url->hostname().empty() || url->pathname() != "/" || url->query ||
      url->fragment || url->has_credentials()) {
    return corvel::fail("not an http or https origin: " + text);
  }
  return corvel::window_origin(text);
}

// What the page asked for, by WebKit's navigation type. A redirect is the server's answer to a
// request already made, so it counts as the page's own load whatever started it.
How how(const NavigationRequest& request) {
  // Has to come before the type is looked at. A form sent to a listed origin is Form and Trusted;
  // if the server then redirects to another site, that step is Page and Web, which the table
  // allows, where Form and Web would be refused.
  if (request.redirect) return How::Page;
  switch (request.type) {
    case corvel::NavigationType::LinkClicked: return How::Link;
    case corvel::NavigationType::FormSubmitted:
    case corvel::NavigationType::FormResubmitted: return How::Form;
    default: return How::Page;
  }
}

// The order of the tests matters, since the first that fits wins. Internal and Own are given for
// navigations only, which is why the table has no new-window rows for them.
Destination destination(const TrustedOrigins& trusted, const NavigationRequest& request, const corvel::Url& url) {
  const bool new_window = request.kind == Kind::NewWindow;
  const bool from_trusted = trusted.contains(request.frame_origin);
  // window.open("about:blank") first, then the address: common for sign-in pop-ups.
  if (new_window && request.url == "about:blank") return from_trusted ? Destination::Trusted : Destination::Other;
  // A new window on an embedded page or a data or blob document becomes Other, which is denied
  // however it was started.
  if (is_page_internal(url, request.url)) return new_window ? Destination::Other : Destination::Internal;
  if (url.scheme == "mailto") return Destination::Mail;
  if (!is_web(url.scheme)) return Destination::Other;
  const std::string origin = corvel::window_origin(request.url);
  // Only a trusted page opens trusted pop-ups: they share the sign-in session.
  if (trusted.contains(origin) && (!new_window || from_trusted)) return Destination::Trusted;
  // Lets a page that is already showing, though not listed, move within its own origin: its links
  // stay in the window instead of going to the browser, and its forms can be sent.
  if (!new_window && origin == request.frame_origin) return Destination::Own;
  return Destination::Web;
}

// One row for each combination that destination can produce: six destinations for navigations and
// four for new windows, each for Link, Form and Page. A new destination needs rows here, or decide
// falls through to Deny.
constexpr PolicyRow kPolicy[] = {
    // Navigations of the main window or a pop-up.
    {Kind::Navigation, How::Link, Destination::Internal, Choice::Allow},
    {Kind::Navigation, How::Link, Destination::Trusted, Choice::Allow},
    {Kind::Navigation, How::Link, Destination::Own, Choice::Allow},
    {Kind::Navigation, How::Link, Destination::Web, Choice::OpenOutside},
    {Kind::Navigation, How::Link, Destination::Mail, Choice::OpenOutside},
    {Kind::Navigation, How::Link, Destination::Other, Choice::Deny},
    {Kind::Navigation, How::Form, Destination::Internal, Choice::Allow},
    {Kind::Navigation, How::Form, Destination::Trusted, Choice::Allow},
    {Kind::Navigation, How::Form, Destination::Own, Choice::Allow},
    {Kind::Navigation, How::Form, Destination::Web, Choice::Refuse},
    {Kind::Navigation, How::Form, Destination::Mail, Choice::Refuse},
    {Kind::Navigation, How::Form, Destination::Other, Choice::Deny},
    {Kind::Navigation, How::Page, Destination::Internal, Choice::Allow},
    {Kind::Navigation, How::Page, Destination::Trusted, Choice::Allow},
    {Kind::Navigation, How::Page, Destination::Own, Choice::Allow},
    {Kind::Navigation, How::Page, Destination::Web, Choice::Allow},
    {Kind::Navigation, How::Page, Destination::Mail, Choice::Deny},
    {Kind::Navigation, How::Page, Destination::Other, Choice::Deny},
    // New-window requests: links with a target, forms with a target, window.open.
    {Kind::NewWindow, How::Link, Destination::Trusted, Choice::CreateRelated},
    {Kind::NewWindow, How::Link, Destination::Web, Choice::OpenOutside},
    {Kind::NewWindow, How::Link, Destination::Mail, Choice::OpenOutside},
    {Kind::NewWindow, How::Link, Destination::Other, Choice::Deny},
    {Kind::NewWindow, How::Form, Destination::Trusted, Choice::CreateRelated},
    {Kind::NewWindow, How::Form, Destination::Web, Choice::Refuse},
    {Kind::NewWindow, How::Form, Destination::Mail, Choice::Refuse},
    {Kind::NewWindow, How::Form, Destination::Other, Choice::Deny},
    {Kind::NewWindow, How::Page, Destination::Trusted, Choice::CreateRelated},
    {Kind::NewWindow, How::Page, Destination::Web, Choice::OpenOutside},
    {Kind::NewWindow, How::Page, Destination::Mail, Choice::OpenOutside},
    {Kind::NewWindow, How::Page, Destination::Other, Choice::Deny},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may hold on to it.
std::span<const PolicyRow> policy_table() { return kPolicy; }

// Compares whole strings, so the origin must be spelled as corvel::window_origin writes it, which
// is how trusted_origins fills both members.
bool TrustedOrigins::contains(const std::string& origin) const {
  return origin == sign_in || std::find(providers.begin(), providers.end(), origin) != providers.end();
}

corvel::Result<TrustedOrigins, std::string> trusted_origins(const std::string& sign_in_url,
                                                            const std::string& provider_origins) {
  auto sign_in = corvel::parse_url(sign_in_url);
  if (!sign_in || !is_web(sign_in->scheme)) return corvel::fail("the sign-in address is not an http or https URL: " + sign_in_url);
  // Only the origin is kept, so the sign-in address may have a path, unlike the provider entries.
  TrustedOrigins trusted{corvel::window_origin(sign_in_url), {}};
  std::istringstream words(provider_origins);
  // Entries are separated by any white space. The first bad one fails the whole list instead of
  // being skipped, so a mistyped setting shows up at start.
  for (std::string word; words >> word;) {
    auto origin = web_origin(word);
    if (!origin) return corvel::fail("an allowed provider origin is " + origin.error());
    trusted.providers.push_back(*origin);
  }
  return trusted;
}

NavigationChoice decide(const TrustedOrigins& trusted, const NavigationRequest& request) {
  auto url = corvel::parse_url(request.url);
  if (!url) return NavigationChoice::Deny;
  const How asked = how(request);
  const Destination to = destination(trusted, request, *url);
  // The first matching row decides. A clicked link to an unlisted site gives Navigation, Link and
  // Web, hence OpenOutside; the same request without a user gesture ends as Deny.
  for (const PolicyRow& row : kPolicy) {
    if (row.kind != request.kind || row.how != asked || row.to != to) continue;
    // Only the user sends things to the browser; a page cannot do it on its own.
    if (row.choice == Choice::OpenOutside && !request.user_gesture) return Choice::Deny;
    return row.choice;
  }
  return Choice::Deny;
}

corvel::Result<corvel::NavigationPolicy, std::string> sign_in_policy() {
  auto trusted = trusted_origins(NUVEL_REMOTE_URL, NUVEL_ALLOWED_PROVIDER_ORIGINS);
  if (!trusted) return corvel::fail(trusted.error());
  corvel::NavigationPolicy policy;
  // The callback keeps its own copy of the origins, because it outlives this function.
  policy.decide = [trusted = *trusted](const NavigationRequest& request) {
    NavigationChoice choice = decide(trusted, request);
    if (choice == NavigationChoice::Deny || choice == NavigationChoice::Refuse) {
      // Affects the wording of the log only. A redirected form counts as Page, so it is logged as
      // an address that was not opened.
      const bool form = how(request) == How::Form;
      corvel::log::warn("nuvel::navigation", std::string(form ? "refused to send a form to `" : "refused to open `") +
                                                 corvel::address_for_log(request.url) + "` from " +
                                                 request.frame_origin);
    }
    return choice;
  };
  policy.popup_size = {480, 640};
  return policy;
}

}  // namespace nuvel
