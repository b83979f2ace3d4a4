#pragma once
// A request for a user name and password (a proxy's, a site's) asked in a dialog of the shared
// layout, modal to the view's window. Signing in answers the request with what was typed, kept for
// the session in memory, or by the web engine's persistent credential storage when the dialog
// offers "Remember" and it is ticked. Any other way of closing the dialog cancels the request; a
// request the web engine gives up closes the dialog.
#include <webkit2/webkit2.h>

#include <functional>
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
  std::function<void()> on_cancel;  // the user closed the dialog without signing in; may be empty
};

void ask_for_credentials(WebKitWebView* view, WebKitAuthenticationRequest* request, const CredentialsQuestion& question);

}  // namespace corvel
