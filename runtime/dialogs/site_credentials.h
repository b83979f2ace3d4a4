#pragma once
// A site that asks for a user name and password (401 with Basic, Digest or NTLM) gets them from
// the user through the engine's credentials dialog, in the user's language, instead of the web
// engine's own one drawn inside the page (which screen readers cannot reach). What is typed is
// kept for the session; "Remember" stores it in the desktop's keyring through the web engine's
// persistent credential storage, offered only when a Secret Service runs on the session bus.
// Cancelling one ends the page's load as declined credentials (CredentialsDeclined, with no proxy),
// so the application can show a page of its own instead of a white window.
#include <webkit2/webkit2.h>

#include <string>

namespace corvel {

void ask_for_site_credentials(WebKitWebView* view);

// "The site example.com:8080 asks for a user name and password for “Staff”." in the user's
// language; the port only when it is not the scheme's default.
std::string site_question(const std::string& host, unsigned port, bool secure, const std::string& realm, bool retry);

}  // namespace corvel
