#pragma once
// A certificate with its private key from a file the user picked: PEM (certificate and key in
// one file) or PKCS#12, whose password, when it has one, is asked once and used only to read it.
#include <optional>
#include <string>

#include "runtime/certificates/user_certificate.h"

namespace corvel {

struct LoadedCertificateFile {
  std::optional<UserCertificate> certificate;
  bool needs_password = false;  // a password is wanted, or the one given was wrong
  std::string error;            // why it could not be read, in English; empty on success
};

// `password` may be null. The caller clears its copy of the password after the call.
LoadedCertificateFile load_certificate_file(const std::string& path, const char* password);

}  // namespace corvel
