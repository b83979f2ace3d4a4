#include "runtime/dialogs/proxy_credentials.h"

#include <string>

#include "runtime/dialogs/credentials_dialog.h"

namespace corvel {
namespace {

std::string question(WebKitAuthenticationRequest* request) {
  std::string text = "The proxy server " + std::string(webkit_authentication_request_get_host(request)) + ":" +
                     std::to_string(webkit_authentication_request_get_port(request)) +
                     " asks for a user name and password";
  const char* realm = webkit_authentication_request_get_realm(request);
  if (realm && *realm) text += " for \u201c" + std::string(realm) + "\u201d";
  text += ".";
  if (webkit_authentication_request_is_retry(request)) text += " The last ones were not accepted.";
  return text;
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  if (!webkit_authentication_request_is_for_proxy(request)) return FALSE;
  ask_for_credentials(view, request,
                      {.title = "Proxy sign-in",
                       .message = question(request),
                       .user_label = "_User name",
                       .password_label = "_Password",
                       .cancel_label = "_Cancel",
                       .sign_in_label = "_Sign In"});
  return TRUE;
}

}  // namespace

void ask_for_proxy_credentials(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace corvel
