#include "runtime/certificates/file_certificate.h"

#include <cstring>

namespace corvel {
namespace {

bool has_private_key(GTlsCertificate* certificate) {
  GByteArray* key = nullptr;
  g_object_get(certificate, "private-key", &key, nullptr);
  bool has = key != nullptr;
  if (key) g_byte_array_unref(key);
  return has;
}

bool looks_like_pem(const gchar* data, gsize size) {
  return g_strstr_len(data, static_cast<gssize>(size), "-----BEGIN ") != nullptr;
}

GTlsCertificate* read_certificate(const gchar* data, gsize size, const char* password, GError** error) {
  if (looks_like_pem(data, size)) {
    std::string text(data, size);  // the PEM reader wants it terminated
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(text.c_str(), -1, error);
    std::memset(text.data(), 0, text.size());  // it holds the key
    return certificate;
  }
  return g_tls_certificate_new_from_pkcs12(reinterpret_cast<const guint8*>(data), size, password, error);
}

}  // namespace

LoadedCertificateFile load_certificate_file(const std::string& path, const char* password) {
  LoadedCertificateFile loaded;
  gchar* data = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path.c_str(), &data, &size, &error)) {
    loaded.error = error->message;
    g_error_free(error);
    return loaded;
  }
  GTlsCertificate* certificate = read_certificate(data, size, password, &error);
  std::memset(data, 0, size);
  g_free(data);
  if (!certificate) {
    loaded.needs_password = g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE_PASSWORD);
    loaded.error = error ? error->message : "not a certificate";
    if (error) g_error_free(error);
    return loaded;
  }
  if (has_private_key(certificate)) {
    loaded.certificate = describe_certificate(certificate, certificate, path, "");
  } else {
    loaded.error = "the file holds no private key for its certificate";
  }
  g_object_unref(certificate);
  return loaded;
}

}  // namespace corvel
