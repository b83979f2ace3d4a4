#include "runtime/certificates/user_certificate.h"

#include <utility>

namespace corvel {
namespace {

std::string property_text(GTlsCertificate* certificate, const char* property) {
  gchar* text = nullptr;
  g_object_get(certificate, property, &text, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

}  // namespace

UserCertificate::UserCertificate(const UserCertificate& other)
    : reference(other.reference),
      token(other.token),
      subject(other.subject),
      issuer(other.issuer),
      expiry(other.expiry),
      expired(other.expired),
      certificate(other.certificate ? G_TLS_CERTIFICATE(g_object_ref(other.certificate)) : nullptr) {}

UserCertificate& UserCertificate::operator=(const UserCertificate& other) {
  if (this == &other) return *this;
  UserCertificate copy(other);
  std::swap(reference, copy.reference);
  std::swap(token, copy.token);
  std::swap(subject, copy.subject);
  std::swap(issuer, copy.issuer);
  std::swap(expiry, copy.expiry);
  std::swap(expired, copy.expired);
  std::swap(certificate, copy.certificate);
  return *this;
}

UserCertificate::~UserCertificate() {
  if (certificate) g_object_unref(certificate);
}

UserCertificate describe_certificate(GTlsCertificate* shown, GTlsCertificate* answer, std::string reference,
                                     std::string token) {
  UserCertificate user;
  user.reference = std::move(reference);
  user.token = std::move(token);
  user.subject = property_text(shown, "subject-name");
  user.issuer = property_text(shown, "issuer-name");
  GDateTime* until = nullptr;
  g_object_get(shown, "not-valid-after", &until, nullptr);
  if (until) {
    GDateTime* now = g_date_time_new_now_utc();
    user.expired = g_date_time_compare(until, now) < 0;
    GDateTime* local = g_date_time_to_local(until);
    gchar* day = g_date_time_format(local, "%x");
    user.expiry = day ? day : "";
    g_free(day);
    g_date_time_unref(local);
    g_date_time_unref(now);
    g_date_time_unref(until);
  }
  user.certificate = G_TLS_CERTIFICATE(g_object_ref(answer));
  return user;
}

}  // namespace corvel
