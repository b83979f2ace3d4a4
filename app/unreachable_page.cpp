/*
 * Maps a failed load to the address of an embedded page whose query carries the problem and the
 * failed address. The handler lets sign_in_page answer first and falls back to unreachable_page,
 * and it asks for a retry only when a network failure got a page from the latter. An empty result
 * from both means no page is put in place of the failed one.
 */
#include "app/unreachable_page.h"

#include <glib.h>

#include "app/network_retry.h"
#include "app/retry_delay.h"
#include "app/sign_in_page.h"

namespace nuvel {
namespace {

constexpr const char* kPage = "corvel://localhost/unreachable.html";

const char* problem_name(corvel::LoadFailure::CertificateProblem problem) {
  using P = corvel::LoadFailure::CertificateProblem;
  switch (problem) {
    case P::UnknownCa: return "unknown-ca";
    case P::BadIdentity: return "bad-identity";
    case P::NotActivated: return "not-activated";
    case P::Expired: return "expired";
    case P::Revoked: return "revoked";
    case P::Insecure: return "insecure";
    case P::Other: return "other";
  }
  return "other";
}

std::string escaped(const std::string& text) {
  // No reserved character is exempted, so & becomes %26 and cannot end a query value early.
  gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = escaped ? escaped : "";
  g_free(escaped);
  return out;
}

bool is_web_address(const std::string& url) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  // Schemes compare without regard to case; an address without a scheme gives null here and counts
  // as not web.
  bool web = scheme && (g_ascii_strcasecmp(scheme, "https") == 0 || g_ascii_strcasecmp(scheme, "http") == 0);
  g_free(scheme);
  return web;
}

}  // namespace

std::optional<std::string> unreachable_page(const corvel::LoadFailure& failure) {
  using Kind = corvel::LoadFailure::Kind;
  if (failure.kind == Kind::Other || !is_web_address(failure.url)) return std::nullopt;
  // A server's own question is the sign-in page's business; only the proxy's stands in its way.
  if (failure.kind == Kind::CredentialsDeclined && failure.proxy.empty()) return std::nullopt;
  std::string page = kPage;
  if (failure.kind == Kind::Network) {
    page += "?problem=network";
  } else if (failure.kind == Kind::CredentialsDeclined) {
    page += "?problem=proxy-sign-in&proxy=" + escaped(failure.proxy);
  } else if (failure.kind == Kind::ClientCertificate) {
    page += std::string("?problem=client-certificate&refused=") + (failure.certificate_presented ? "1" : "0");
  } else if (failure.kind == Kind::Proxy) {
    page += "?problem=proxy&proxy=" + escaped(failure.proxy) + "&status=" + std::to_string(failure.http_status);
  } else {
    page += "?problem=certificate&certificate=";
    // Names keep the order of the reported problems: Expired then BadIdentity gives
    // certificate=expired,bad-identity.
    for (size_t i = 0; i < failure.certificate_problems.size(); ++i) {
      if (i > 0) page += ",";
      page += problem_name(failure.certificate_problems[i]);
    }
  }
  page += "&address=" + escaped(failure.url);
  // The delay is looked up by the shown address, a separate field from the failed address named in
  // the query.
  if (failure.kind == Kind::Network) page += "&retry-in=" + std::to_string(retry_delay(failure.shown_url));
  return page;
}

std::optional<std::string> on_load_failed(const corvel::Webview& webview, const corvel::LoadFailure& failure) {
  if (std::optional<std::string> page = sign_in_page(failure)) return page;
  std::optional<std::string> page = unreachable_page(failure);
  // The page is checked as well as the kind: a network failure of a corvel: address has no page
  // here and must not start a retry.
  if (page && failure.kind == corvel::LoadFailure::Kind::Network) retry_when_network_returns(webview);
  return page;
}

}  // namespace nuvel
