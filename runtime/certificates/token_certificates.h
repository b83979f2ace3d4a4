#pragma once
// The certificates on the PKCS#11 tokens of the modules p11-kit knows (smart cards, software
// tokens such as SoftHSM), those that have a private key beside them. Reading a token can take a
// while (a card reader), so this runs off the main thread.
#include <vector>

#include "runtime/certificates/user_certificate.h"

namespace corvel {

// Blocking: call it from a worker thread. Modules and tokens that cannot be read are skipped.
std::vector<UserCertificate> token_certificates();

}  // namespace corvel
