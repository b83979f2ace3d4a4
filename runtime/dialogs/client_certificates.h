#pragma once
// A server that asks for a certificate of the user's (mutual TLS, smart-card sign-in) gets one the
// user picks in the certificate chooser, or the one remembered for that site; a token that wants
// its PIN for the certificate's key asks for it in a dialog naming the token. Certificates are
// presented to the web engine for the one request: a site asks again on a new connection, and
// is answered from this session's choice for it without a dialog. A remembered certificate the
// server refused is not presented again by itself when the site next asks; one that has gone is
// asked for. (WebKit's network session itself keeps the certificate it last sent to a site, and
// may present it again without asking until the process ends.)
#include <webkit2/webkit2.h>

namespace corvel {

void answer_client_certificate_requests(WebKitWebView* view);

}  // namespace corvel
