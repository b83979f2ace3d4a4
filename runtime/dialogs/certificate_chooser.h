#pragma once
// The dialog that asks which of the user's certificates to present to a site that wants one: every
// certificate found, with its subject, issuer and expiry (expired ones greyed, not to be picked),
// the first usable one selected; "Add from file..." adds one from a PEM or PKCS#12 file (its
// password asked once), and "Remember for this site" asks for the choice to be kept.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/certificates/user_certificate.h"

namespace corvel {

struct CertificateChoice {
  std::optional<UserCertificate> certificate;  // none: cancelled
  bool remember = false;
};

// `site` is "host:port". `added` hears of each certificate the user added from a file. The dialog
// (returned, shown) may be destroyed by the caller before it is answered: `chosen` is then not
// called.
GtkWidget* choose_certificate(GtkWindow* parent, const std::string& site, std::vector<UserCertificate> candidates,
                              bool can_remember, std::function<void(const UserCertificate&)> added,
                              std::function<void(CertificateChoice)> chosen);

}  // namespace corvel
