#pragma once
// Kerberos sign-in (HTTP Negotiate) with the user's ticket: the web engine offers it to every
// https origin, and to the origins of the build setting NUVEL_NEGOTIATE_ORIGINS besides (http
// intranet sign-in pages). Listing them keeps the https ones the product loads: its sign-in
// address and its https provider origins.
#include <string>

#include "engine/network/negotiate_origins.h"

namespace nuvel {

// The setting's origins and, when there are any, the https provider origins; an entry that is not
// an http or https origin is an error naming it.
corvel::Result<corvel::NegotiateOrigins, std::string> negotiate_origins(const std::string& setting,
                                                                       const std::string& provider_origins);

// The same over the compiled-in settings.
corvel::Result<corvel::NegotiateOrigins, std::string> negotiate_origins();

}  // namespace nuvel
