#pragma once
// A server that wants a certificate of the user's ends the handshake with a TLS alert of its own
// ("certificate required", or "bad certificate", "unknown CA" and their kin for one it refused).
// Those are no fault of the server's certificate, and the user can do something about them.
#include <glib.h>

namespace corvel {

bool is_client_certificate_refusal(const GError* error);

}  // namespace corvel
