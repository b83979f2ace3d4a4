#include "runtime/dialogs/site_credentials.h"

#include <gio/gio.h>

#include <memory>

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/credentials_dialog.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

constexpr const char* kSecretService = "org.freedesktop.secrets";

bool asks_for_password(WebKitAuthenticationScheme scheme) {
  switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM: return true;
    default: return false;  // certificates, Kerberos and the rest keep their own handling
  }
}

// Whether the session bus has a Secret Service running now; a service that is only activatable
// may never unlock (no desktop to ask for the keyring's password), so it does not count.
bool secret_service_runs() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kSecretService),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

bool is_secure(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  bool secure = origin && g_strcmp0(webkit_security_origin_get_protocol(origin), "https") == 0;
  if (origin) webkit_security_origin_unref(origin);
  return secure;
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  if (webkit_authentication_request_is_for_proxy(request) ||
      !asks_for_password(webkit_authentication_request_get_scheme(request))) {
    return FALSE;
  }
  const char* realm = webkit_authentication_request_get_realm(request);
  const bool remember = webkit_authentication_request_can_save_credentials(request) && secret_service_runs();
  ask_for_credentials(view, request,
                      {.title = engine_text("Sign in"),
                       .message = site_question(webkit_authentication_request_get_host(request),
                                                webkit_authentication_request_get_port(request), is_secure(request),
                                                realm ? realm : "", webkit_authentication_request_is_retry(request)),
                       .user_label = engine_text("_User name"),
                       .password_label = engine_text("_Password"),
                       .remember_label = remember ? engine_text("_Remember in the keyring") : "",
                       .cancel_label = engine_text("_Cancel"),
                       .sign_in_label = engine_text("_Sign In")});
  return TRUE;
}

std::string formatted(const char* format, const std::string& first, const std::string& second = {}) {
  gchar* text = g_strdup_printf(format, first.c_str(), second.c_str());
  std::string out = text;
  g_free(text);
  return out;
}

}  // namespace

std::string site_question(const std::string& host, unsigned port, bool secure, const std::string& realm, bool retry) {
  const bool default_port = port == 0 || port == (secure ? 443u : 80u);
  const std::string site = default_port ? host : host + ":" + std::to_string(port);
  std::string text = realm.empty()
                         ? formatted(engine_text("The site %s asks for a user name and password."), site)
                         : formatted(engine_text("The site %s asks for a user name and password for \u201c%s\u201d."),
                                     site, realm);
  if (retry) text += std::string(" ") + engine_text("The last ones were not accepted.");
  return text;
}

void ask_for_site_credentials(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace corvel
