/*
 * Handles the view's "authenticate" signal for proxies: it words the question and hands the
 * request to ask_for_credentials, which replies once the user has answered. Requests that do not
 * come from a proxy are passed back to the web engine.
 */
#include "runtime/dialogs/proxy_credentials.h"

#include <string>

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/credentials_dialog.h"

namespace corvel {
namespace {

// The realm is quoted only when the proxy names one; a null or empty realm gives the shorter
// sentence.
std::string question(WebKitAuthenticationRequest* request) {
  const char* host = webkit_authentication_request_get_host(request);
  const unsigned port = webkit_authentication_request_get_port(request);
  const char* realm = webkit_authentication_request_get_realm(request);
  std::string text =
      realm && *realm
          ? engine_text_format("The proxy server %s:%u asks for a user name and password for \u201c%s\u201d.", host,
                               port, realm)
          : engine_text_format("The proxy server %s:%u asks for a user name and password.", host, port);
  // A retry means that the credentials given before were refused, so the user is told why the
  // dialog is back.
  if (webkit_authentication_request_is_retry(request))
    text += std::string(" ") + engine_text("The last ones were not accepted.");
  return text;
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  if (!webkit_authentication_request_is_for_proxy(request)) return FALSE;
  // No remember_label is given, so the dialog has no check box and the credential is kept for the
  // session only.
  ask_for_credentials(view, request,
                      {.title = engine_text("Proxy sign-in"),
                       .message = question(request),
                       .user_label = engine_text("_User name"),
                       .password_label = engine_text("_Password"),
                       .cancel_label = engine_text("_Cancel"),
                       .sign_in_label = engine_text("_Sign In")});
  // TRUE claims the request, though the reply comes later; FALSE above leaves it to the engine's
  // default handling.
  return TRUE;
}

}  // namespace

void ask_for_proxy_credentials(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace corvel
