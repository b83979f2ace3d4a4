#include "runtime/webview/client_certificate_refusal.h"

#include <gio/gio.h>

#include <cstring>

namespace corvel {
namespace {

// The TLS library reports an alert the server sent by this prefix and the alert's name; alerts
// it raised itself (about the server's certificate) never carry it.
constexpr const char* kPeerAlert = "Peer sent fatal TLS alert: ";

// The names of the alerts a server sends about the client's certificate.
constexpr const char* kCertificateAlerts[] = {
    "Certificate is required", "Certificate is bad", "Certificate is not supported", "Certificate was revoked",
    "Certificate is expired",  "Unknown certificate", "CA is unknown",               "Access was denied",
};

}  // namespace

bool is_client_certificate_refusal(const GError* error) {
  if (!error || error->domain != G_TLS_ERROR) return false;
  if (error->code == G_TLS_ERROR_CERTIFICATE_REQUIRED) return true;
  const char* message = error->message ? error->message : "";
  if (std::strncmp(message, kPeerAlert, std::strlen(kPeerAlert)) != 0) return false;
  const char* alert = message + std::strlen(kPeerAlert);
  for (const char* name : kCertificateAlerts)
    if (std::strncmp(alert, name, std::strlen(name)) == 0) return true;
  return false;
}

}  // namespace corvel
