#pragma once
// A certificate of the user's that can answer a server's request for one: on a PKCS#11 token
// (a smart card, a software token) or from a file. What the chooser shows of it comes from the
// certificate itself.
#include <gio/gio.h>

#include <string>

namespace corvel {

struct UserCertificate {
  // Where it is: a PKCS#11 URI of the certificate, or the absolute path of its file. This, and
  // never the key or a PIN, is what "Remember" keeps.
  std::string reference;
  std::string token;  // the token's label; empty for a file
  std::string subject;
  std::string issuer;
  std::string expiry;  // the last day it is valid, as the user's locale writes dates
  bool expired = false;
  // With its private key (or the key's PKCS#11 URI); a reference of ours.
  GTlsCertificate* certificate = nullptr;

  UserCertificate() = default;
  UserCertificate(const UserCertificate& other);
  UserCertificate& operator=(const UserCertificate& other);
  ~UserCertificate();
};

// What the chooser shows of `certificate`, which answers with `answer` (they differ for a token,
// whose listing reads the certificate and whose answer names it and its key by URI).
UserCertificate describe_certificate(GTlsCertificate* shown, GTlsCertificate* answer, std::string reference,
                                     std::string token);

}  // namespace corvel
