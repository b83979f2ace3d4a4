#pragma once
// A request for a user name and password (a proxy's, a site's) asked in a dialog of the shared
// layout, modal to the view's window. Signing in answers the request with what was typed, kept for
// the session in memory, or by the web engine's persistent credential storage when the dialog
// offers "Remember" and it is ticked. Any other way of closing the dialog (Cancel, Escape, the
// window frame) cancels the request and, when it was for the main-frame load in progress, ends
// that load as declined (decline_credentials), so the window shows the application's page for it.
// A request the web engine gives up closes the dialog.
#include <webkit2/webkit2.h>

#include <string>

namespace corvel {

struct CredentialsQuestion {
  std::string title;
  std::string message;
  std::string user_label;
  std::string password_label;
  std::string remember_label;  // no check box when empty
  std::string cancel_label;
  std::string sign_in_label;
};

void ask_for_credentials(WebKitWebView* view, WebKitAuthenticationRequest* request, const CredentialsQuestion& question);

}  // namespace corvel
