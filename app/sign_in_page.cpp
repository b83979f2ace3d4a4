/*
 * Maps a declined site sign-in to the embedded page's address and gives nothing for other
 * failures, proxy questions or addresses that are not http or https.
 */
#include "app/sign_in_page.h"

#include <glib.h>

namespace nuvel {

std::optional<std::string> sign_in_page(const corvel::LoadFailure& failure) {
  // The proxy's own question has the offline page's proxy form instead.
  if (failure.kind != corvel::LoadFailure::Kind::CredentialsDeclined || !failure.proxy.empty()) return std::nullopt;
  gchar* scheme = g_uri_parse_scheme(failure.url.c_str());
  const bool web = scheme && (g_ascii_strcasecmp(scheme, "https") == 0 || g_ascii_strcasecmp(scheme, "http") == 0);
  g_free(scheme);
  if (!web) return std::nullopt;
  // Escapes "&", "=" and "#" as well, so the failed address stays one query value.
  gchar* address = g_uri_escape_string(failure.url.c_str(), nullptr, FALSE);
  std::string page = std::string("corvel://localhost/sign-in-needed.html?address=") + address;
  g_free(address);
  return page;
}

}  // namespace nuvel
