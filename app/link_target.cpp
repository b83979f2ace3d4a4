/*
 * Turns a link into the address to load, or into a reason for refusing it. link_target checks the
 * raw bytes first, then splits off the scheme and hands over to scheme_link, which builds an
 * address on the sign-in origin, or to web_address, which accepts a full address whose origin is
 * listed. Both search the path with path_problem and return the parser's spelling of the address,
 * not the text received. No state is kept between calls.
 */
#include "app/link_target.h"

#include <algorithm>
#include <cctype>

#include "engine/url/url.h"
#include "engine/url/utf8.h"

namespace nuvel {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, so bytes above 0x7f have to arrive as unsigned
  // char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A segment that is ".." once "%2e" is read as "." (URL readers resolve both forms).
bool is_dot_dot(std::string_view segment) {
  std::string text = lower(segment);
  // Each replacement turns three characters into one, so the search ends. "%2E." is lowered to
  // "%2e." and becomes "..".
  for (size_t at; (at = text.find("%2e")) != std::string::npos;) text.replace(at, 3, ".");
  return text == "..";
}

// Why a path could lead out of the origin, or nothing when it cannot.
std::optional<std::string> path_problem(std::string_view path) {
  if (path.find('\\') != std::string_view::npos) return "its path has a backslash";
  // Escapes may be written in either case, so "%2F" has to be found as "%2f".
  const std::string folded = lower(path);
  if (folded.find("%2f") != std::string::npos || folded.find("%5c") != std::string::npos) {
    return "its path has an encoded slash";
  }
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    if (is_dot_dot(path.substr(start, end == std::string_view::npos ? end : end - start))) {
      return "its path leaves the origin through \"..\"";
    }
    // The last segment has no slash after it and is tested before the loop ends here, so "a/.." is
    // refused too.
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
}

bool trusted_origin(const TrustedOrigins& trusted, const std::string& origin) {
  return origin == trusted.sign_in ||
         std::find(trusted.providers.begin(), trusted.providers.end(), origin) != trusted.providers.end();
}

corvel::Result<std::string, std::string> scheme_link(const TrustedOrigins& trusted, std::string_view rest) {
  if (rest.empty() || rest[0] != '/') return corvel::fail(std::string("it does not start with \":/\" or \"://\""));
  rest.remove_prefix(rest.substr(0, 2) == "//" ? 2 : 1);
  if (!rest.empty() && rest[0] == '/') return corvel::fail(std::string("it has more than two slashes before its path"));
  // npos is the largest size_t, so min picks whichever mark comes first, or the whole rest when
  // there is neither: "a?b#c" gives "a". Dots and slashes in a query or fragment are not tested.
  std::string_view path = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
  if (auto problem = path_problem(path)) return corvel::fail(std::move(*problem));
  // The added slash ends the host, so the link's text cannot lengthen it: "//login?x=1" was cut to
  // "login?x=1" and becomes the path /login with its query.
  auto url = corvel::parse_url(trusted.sign_in + "/" + std::string(rest));
  if (!url) return corvel::fail("it does not make an address: " + corvel::describe(url.error()));
  if (url->origin() != trusted.sign_in) return corvel::fail(std::string("it leads out of the sign-in origin"));
  return url->href();
}

corvel::Result<std::string, std::string> web_address(const TrustedOrigins& trusted, std::string_view link) {
  auto url = corvel::parse_url(link);
  if (!url) return corvel::fail("it is not an address: " + corvel::describe(url.error()));
  if (url->has_credentials()) return corvel::fail(std::string("it carries a user name or password"));
  if (!trusted_origin(trusted, url->origin())) return corvel::fail("its origin " + url->origin() + " is not trusted");
  if (auto problem = path_problem(url->pathname())) return corvel::fail(std::move(*problem));
  return url->href();
}

}  // namespace

corvel::Result<std::string, std::string> link_target(const TrustedOrigins& trusted, const std::string& scheme,
                                                     std::string_view link) {
  // The length comes first so that the scans below read at most 8 KiB; exactly 8192 bytes still
  // pass.
  if (link.size() > kLinkLimit) return corvel::fail(std::string("it is longer than 8 KiB"));
  if (has_control_character(link)) return corvel::fail(std::string("it has a control character"));
  if (!corvel::is_valid_utf8(link)) return corvel::fail(std::string("it is not UTF-8 text"));
  const size_t colon = link.find(':');
  if (colon == std::string_view::npos) return corvel::fail(std::string("it has no scheme"));
  const std::string link_scheme = lower(link.substr(0, colon));
  // A refusal that stands unless a branch below replaces it. The link's scheme is in lower case by
  // now, so `scheme` has to be as well to match.
  corvel::Result<std::string, std::string> target = corvel::fail("its scheme \"" + link_scheme + "\" is neither " + scheme + " nor https");
  if (link_scheme == scheme) target = scheme_link(trusted, link.substr(colon + 1));
  if (link_scheme == "https" || link_scheme == "http") target = web_address(trusted, link);
  // Characters outside URLs' own grow threefold once encoded; what loads keeps the bound too.
  if (target && target->size() > kLinkLimit) return corvel::fail(std::string("its address is longer than 8 KiB"));
  return target;
}

}  // namespace nuvel
