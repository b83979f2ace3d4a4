#include "app/unreachable_page.h"
#include "app/retry_delay.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "runtime/webview/load_failure.h"

namespace {

using corvel::LoadFailure;
using Kind = LoadFailure::Kind;
using Problem = LoadFailure::CertificateProblem;

LoadFailure failure(Kind kind, std::string url, std::vector<Problem> problems = {}) {
  LoadFailure f;
  f.kind = kind;
  f.url = std::move(url);
  f.certificate_problems = std::move(problems);
  return f;
}

LoadFailure declined(std::string url, std::string proxy) {
  LoadFailure f = failure(Kind::CredentialsDeclined, std::move(url));
  f.proxy = std::move(proxy);
  return f;
}

LoadFailure after(LoadFailure f, std::string shown_url) {
  f.shown_url = std::move(shown_url);
  return f;
}

LoadFailure proxy_refusal(std::string url, std::string proxy, unsigned status) {
  LoadFailure f = failure(Kind::Proxy, std::move(url));
  f.proxy = std::move(proxy);
  f.http_status = status;
  return f;
}

LoadFailure client_certificate(std::string url, bool presented) {
  LoadFailure f = failure(Kind::ClientCertificate, std::move(url));
  f.certificate_presented = presented;
  return f;
}

TEST(UnreachablePage, NamesTheProblemAndTheEscapedAddress) {
  struct Case {
    LoadFailure failure;
    std::optional<std::string> page;
  } cases[] = {
      {failure(Kind::Network, "https://auth.nuvel.com/"),
       "corvel://localhost/unreachable.html?problem=network&address=https%3A%2F%2Fauth.nuvel.com%2F&retry-in=5"},
      {failure(Kind::Network, "http://127.0.0.1:8000/a?b=c&d#e"),
       "corvel://localhost/unreachable.html?problem=network&address=http%3A%2F%2F127.0.0.1%3A8000%2Fa%3Fb%3Dc%26d%23e"
       "&retry-in=5"},
      // After a failed try of the page's own, it waits twice as long.
      {after(failure(Kind::Network, "https://auth.nuvel.com/"),
             "corvel://localhost/unreachable.html?problem=network&address=x&retry-in=20&retried-after=20"),
       "corvel://localhost/unreachable.html?problem=network&address=https%3A%2F%2Fauth.nuvel.com%2F&retry-in=40"},
      {declined("https://auth.nuvel.com/", "http://proxy.corp:3128"),
       "corvel://localhost/unreachable.html?problem=proxy-sign-in&proxy=http%3A%2F%2Fproxy.corp%3A3128"
       "&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      // A server's own question for credentials is the sign-in page's: the web engine goes on.
      {declined("https://auth.nuvel.com/", ""), std::nullopt},
      {failure(Kind::Tls, "https://auth.nuvel.com/", {Problem::UnknownCa, Problem::Expired}),
       "corvel://localhost/unreachable.html?problem=certificate&certificate=unknown-ca,expired"
       "&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      {failure(Kind::Tls, "HTTPS://auth.nuvel.com/", {Problem::Other}),
       "corvel://localhost/"
       "unreachable.html?problem=certificate&certificate=other&address=HTTPS%3A%2F%2Fauth.nuvel.com%2F"},
      {proxy_refusal("https://auth.nuvel.com/", "http://proxy.corp:3128", 502),
       "corvel://localhost/unreachable.html?problem=proxy&proxy=http%3A%2F%2Fproxy.corp%3A3128&status=502"
       "&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      {client_certificate("https://127.0.0.1:8443/sign-in?x=1", false),
       "corvel://localhost/unreachable.html?problem=client-certificate&refused=0"
       "&address=https%3A%2F%2F127.0.0.1%3A8443%2Fsign-in%3Fx%3D1"},
      {client_certificate("https://auth.nuvel.com/", true),
       "corvel://localhost/unreachable.html?problem=client-certificate&refused=1"
       "&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      // The web engine's own handling: not about reaching a server, or not a web address.
      {failure(Kind::Other, "https://auth.nuvel.com/"), std::nullopt},
      {failure(Kind::Network, "corvel://localhost/unreachable.html?problem=network"), std::nullopt},
      {failure(Kind::Network, "file:///tmp/x.html"), std::nullopt},
      {failure(Kind::Network, "not a url"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nuvel::unreachable_page(c.failure), c.page) << c.failure.url;
  }
}

TEST(RetryDelay, StartsAt5sDoublesAfterEachOwnFailedTryAndStopsAt5min) {
  const std::string page = "corvel://localhost/unreachable.html?problem=network&address=a&retry-in=5";
  struct Case {
    std::string shown_url;
    unsigned delay;
  } cases[] = {
      {"", 5},
      {"https://auth.nuvel.com/", 5},
      // The user's try (or the network's return): no mark, so it starts over.
      {page, 5},
      {page + "&retried-after=5", 10},
      {page + "&retried-after=10#top", 20},
      {page + "&retried-after=160", 300},
      {page + "&retried-after=300", 300},
      {page + "&retried-after=99999999999999999999", 5},  // out of range: no number
      {page + "&retried-after=18446744073709551615", 300},
      {page + "&retried-after=0", 5},
      // Shorter than any delay the product gives: a page's own doing, taken as the first.
      {page + "&retried-after=1#6=x", 10},
      {page + "&retried-after=-5", 5},
      {page + "&retried-after=5s", 5},
      {page + "&retried-after=", 5},
      // Only the product's own page marks its tries.
      {"https://auth.nuvel.com/unreachable.html?retried-after=40", 5},
      {"corvel://localhost/unreachable.htmlx?retried-after=40", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(nuvel::retry_delay(c.shown_url), c.delay) << c.shown_url;
}

TEST(LoadFailureKind, CancelledLoadsAreNoFailures) {
  struct Case {
    GQuark domain;
    int code;
    std::optional<Kind> kind;
  } cases[] = {
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
      // Whether the engine's own decision interrupted it is known only to the web view (below).
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, Kind::Other},
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, std::nullopt},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, std::nullopt},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, Kind::Network},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, Kind::Network},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, Kind::Network},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, Kind::Network},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, Kind::Network},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, Kind::Network},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, Kind::Tls},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, Kind::Other},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, Kind::Other},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, Kind::Other},
  };
  for (const Case& c : cases) {
    GError* error = g_error_new_literal(c.domain, c.code, "x");
    EXPECT_EQ(corvel::load_failure_kind(error), c.kind) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
}

// The server's own alerts about the user's certificate are a kind of their own; the same words
// from anywhere but the server, and alerts about anything else, stay what they were.
TEST(LoadFailureKind, TheServersAlertsAboutTheUsersCertificateAreAClientCertificateFailure) {
  struct Case {
    int code;
    const char* message;
    Kind kind;
  } cases[] = {
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Certificate is required", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Certificate is required.", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Certificate is bad", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: CA is unknown", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Unknown certificate", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Certificate was revoked", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Certificate is expired", Kind::ClientCertificate},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Access was denied", Kind::ClientCertificate},
      {G_TLS_ERROR_CERTIFICATE_REQUIRED, "TLS connection peer did not send a certificate", Kind::ClientCertificate},
      // Not about the user's certificate, or not the server's word.
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Handshake failed", Kind::Tls},
      {G_TLS_ERROR_MISC, "Peer sent fatal TLS alert: Protocol version is not supported", Kind::Tls},
      {G_TLS_ERROR_BAD_CERTIFICATE, "Unacceptable TLS certificate", Kind::Tls},
      {G_TLS_ERROR_MISC, "Certificate is required", Kind::Tls},
      {G_TLS_ERROR_MISC, "", Kind::Tls},
  };
  for (const Case& c : cases) {
    GError* error = g_error_new_literal(G_TLS_ERROR, c.code, c.message);
    EXPECT_EQ(corvel::load_failure_kind(error), c.kind) << c.message;
    g_error_free(error);
  }
  // The same words in another error domain are no TLS failure at all.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "Peer sent fatal TLS alert: Certificate is bad");
  EXPECT_EQ(corvel::load_failure_kind(error), Kind::Network);
  g_error_free(error);
}

// A load some response decision stopped that was not the engine's: only an error status on the
// way to a secure address through a proxy is the proxy's refusal (it answered the CONNECT); its
// demand for credentials is one the user declined.
TEST(InterruptedLoadKind, AnErrorStatusThroughAProxyToASecureAddressIsTheProxysRefusal) {
  struct Case {
    std::string url;
    std::optional<unsigned> status;
    std::string proxy;
    Kind kind;
  } cases[] = {
      {"https://auth.nuvel.com/", 502, "http://127.0.0.1:3128", Kind::Proxy},
      {"HTTPS://auth.nuvel.com/", 403, "socks5://10.0.0.1:1080", Kind::Proxy},
      {"https://auth.nuvel.com/", 502, "", Kind::Other},
      {"https://auth.nuvel.com/", 200, "http://127.0.0.1:3128", Kind::Other},
      {"https://auth.nuvel.com/", std::nullopt, "http://127.0.0.1:3128", Kind::Other},
      // A plain address through a proxy gets the proxy's error page as its response.
      {"http://auth.nuvel.com/", 502, "http://127.0.0.1:3128", Kind::Other},
      // A proxy still demanding credentials, on either kind of address, asked once and was declined.
      {"http://auth.nuvel.com/", 407, "http://127.0.0.1:3128", Kind::CredentialsDeclined},
      {"https://auth.nuvel.com/", 407, "http://127.0.0.1:3128", Kind::CredentialsDeclined},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(corvel::interrupted_load_kind(c.url, c.status, c.proxy), c.kind) << c.url << " " << c.proxy;
  }
}

TEST(CertificateProblems, EveryFlagInWordsAndUnknownFlagsAsOther) {
  EXPECT_EQ(
      corvel::certificate_problems(GTlsCertificateFlags(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY)),
      (std::vector<Problem>{Problem::UnknownCa, Problem::BadIdentity}));
  EXPECT_EQ(corvel::certificate_problems(G_TLS_CERTIFICATE_EXPIRED), std::vector<Problem>{Problem::Expired});
  EXPECT_EQ(corvel::certificate_problems(G_TLS_CERTIFICATE_GENERIC_ERROR), std::vector<Problem>{Problem::Other});
  EXPECT_EQ(
      corvel::certificate_problems(GTlsCertificateFlags(G_TLS_CERTIFICATE_REVOKED | G_TLS_CERTIFICATE_GENERIC_ERROR)),
      (std::vector<Problem>{Problem::Revoked, Problem::Other}));
  // A failure with no flag at all still names a problem.
  EXPECT_EQ(corvel::certificate_problems(GTlsCertificateFlags(0)), std::vector<Problem>{Problem::Other});
}

}  // namespace
