#include "runtime/certificates/token_certificates.h"

#include <p11-kit/p11-kit.h>
#include <p11-kit/uri.h>

#include <cstring>
#include <string>

namespace corvel {
namespace {

// A PKCS#11 text field: fixed width, padded with spaces.
std::string padded(const unsigned char* field, size_t size) {
  std::string text(reinterpret_cast<const char*>(field), size);
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string der_to_pem(const std::string& der) {
  gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(der.data()), der.size());
  std::string pem = "-----BEGIN CERTIFICATE-----\n";
  for (const char* at = base64; *at;) {
    size_t line = std::min<size_t>(64, std::strlen(at));
    pem.append(at, line).push_back('\n');
    at += line;
  }
  g_free(base64);
  return pem + "-----END CERTIFICATE-----\n";
}

// An attribute's value, or none when the object has no such attribute.
bool read_attribute(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                    CK_ATTRIBUTE_TYPE type, std::string& value) {
  CK_ATTRIBUTE attribute = {type, nullptr, 0};
  if (module->C_GetAttributeValue(session, object, &attribute, 1) != CKR_OK ||
      attribute.ulValueLen == CK_UNAVAILABLE_INFORMATION)
    return false;
  value.resize(attribute.ulValueLen);
  attribute.pValue = value.data();
  return module->C_GetAttributeValue(session, object, &attribute, 1) == CKR_OK;
}

std::vector<CK_OBJECT_HANDLE> find_objects(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session, CK_OBJECT_CLASS klass,
                                           const std::string* id = nullptr) {
  CK_ATTRIBUTE wanted[2] = {{CKA_CLASS, &klass, sizeof klass}, {CKA_ID, nullptr, 0}};
  CK_ULONG count = 1;
  if (id) {
    wanted[1].pValue = const_cast<char*>(id->data());
    wanted[1].ulValueLen = id->size();
    count = 2;
  }
  std::vector<CK_OBJECT_HANDLE> found;
  if (module->C_FindObjectsInit(session, wanted, count) != CKR_OK) return found;
  CK_OBJECT_HANDLE batch[32];
  CK_ULONG got = 0;
  while (module->C_FindObjects(session, batch, 32, &got) == CKR_OK && got > 0) found.insert(found.end(), batch, batch + got);
  module->C_FindObjectsFinal(session);
  return found;
}

std::string object_uri(const CK_TOKEN_INFO& token, CK_OBJECT_CLASS klass, const std::string& id) {
  P11KitUri* uri = p11_kit_uri_new();
  std::memcpy(p11_kit_uri_get_token_info(uri), &token, sizeof token);
  CK_ATTRIBUTE class_attribute = {CKA_CLASS, &klass, sizeof klass};
  CK_ATTRIBUTE id_attribute = {CKA_ID, const_cast<char*>(id.data()), id.size()};
  p11_kit_uri_set_attribute(uri, &class_attribute);
  p11_kit_uri_set_attribute(uri, &id_attribute);
  char* text = nullptr;
  std::string out;
  if (p11_kit_uri_format(uri, P11_KIT_URI_FOR_OBJECT_ON_TOKEN, &text) == P11_KIT_URI_OK) out = text;
  free(text);
  p11_kit_uri_free(uri);
  return out;
}

// A token that wants its PIN before it shows private objects hides its keys until then: there a
// certificate with an id is taken to have its key (as on smart cards); elsewhere the key must be
// there to be seen.
bool has_private_key(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session, const CK_TOKEN_INFO& token,
                     const std::string& id) {
  if (token.flags & CKF_LOGIN_REQUIRED) return true;
  return !find_objects(module, session, CKO_PRIVATE_KEY, &id).empty();
}

void add_certificate(CK_FUNCTION_LIST* module, CK_SESSION_HANDLE session, const CK_TOKEN_INFO& token,
                     CK_OBJECT_HANDLE object, std::vector<UserCertificate>& out) {
  std::string id, der;
  if (!read_attribute(module, session, object, CKA_ID, id) || id.empty()) return;
  if (!read_attribute(module, session, object, CKA_VALUE, der) || der.empty()) return;
  if (!has_private_key(module, session, token, id)) return;
  const std::string certificate_uri = object_uri(token, CKO_CERTIFICATE, id);
  const std::string key_uri = object_uri(token, CKO_PRIVATE_KEY, id);
  if (certificate_uri.empty() || key_uri.empty()) return;
  GTlsCertificate* shown = g_tls_certificate_new_from_pem(der_to_pem(der).c_str(), -1, nullptr);
  if (!shown) return;
  GTlsCertificate* answer = g_tls_certificate_new_from_pkcs11_uris(certificate_uri.c_str(), key_uri.c_str(), nullptr);
  if (answer) {
    out.push_back(describe_certificate(shown, answer, certificate_uri, padded(token.label, sizeof token.label)));
    g_object_unref(answer);
  }
  g_object_unref(shown);
}

void add_slot(CK_FUNCTION_LIST* module, CK_SLOT_ID slot, std::vector<UserCertificate>& out) {
  CK_TOKEN_INFO token;
  if (module->C_GetTokenInfo(slot, &token) != CKR_OK || !(token.flags & CKF_TOKEN_INITIALIZED)) return;
  CK_SESSION_HANDLE session;
  if (module->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session) != CKR_OK) return;
  for (CK_OBJECT_HANDLE object : find_objects(module, session, CKO_CERTIFICATE))
    add_certificate(module, session, token, object, out);
  module->C_CloseSession(session);
}

// p11-kit's trust module holds the authorities this computer trusts, which are nobody's own.
bool is_trust_module(CK_FUNCTION_LIST* module) {
  char* trust = p11_kit_config_option(module, "trust-policy");
  bool yes = trust && g_ascii_strcasecmp(trust, "yes") == 0;
  free(trust);
  return yes;
}

void add_module(CK_FUNCTION_LIST* module, std::vector<UserCertificate>& out) {
  if (is_trust_module(module)) return;
  CK_ULONG count = 0;
  if (module->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) return;
  std::vector<CK_SLOT_ID> slots(count);
  if (module->C_GetSlotList(CK_TRUE, slots.data(), &count) != CKR_OK) return;
  slots.resize(count);
  for (CK_SLOT_ID slot : slots) add_slot(module, slot, out);
}

}  // namespace

std::vector<UserCertificate> token_certificates() {
  std::vector<UserCertificate> out;
  CK_FUNCTION_LIST** modules = p11_kit_modules_load_and_initialize(0);
  if (!modules) return out;
  for (CK_FUNCTION_LIST** module = modules; *module; ++module) add_module(*module, out);
  p11_kit_modules_finalize_and_release(modules);
  return out;
}

}  // namespace corvel
