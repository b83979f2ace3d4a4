#pragma once
// Failed main-frame loads of a web view go to the pending webview's load-failure handler, which
// may name a page to show instead of the web engine's error page. Only the engine's own
// decisions (a navigation it denied or sent outside, a download) are no failures.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/pending.h"

namespace corvel {

void connect_load_failure_handler(WebKitWebView* view);

// The engine's own decision interrupts the main-frame load in progress: WebKit's report of it
// that follows is no failure.
void note_engine_interruption(WebKitWebView* view);

// The user declined `request` (closed its dialog without signing in), which the caller has
// cancelled. When it was asked for the main-frame load in progress, true: that load's end, as
// WebKit reports it, is a CredentialsDeclined failure, handed to the load-failure handler like any
// other, so that the window shows the handler's page rather than nothing. A request of a page
// already shown (one of its resources) ends nothing.
bool decline_credentials(WebKitWebView* view, WebKitAuthenticationRequest* request);

// The failure kind of a web engine error; none for a load that was only cancelled (stopped,
// replaced by another navigation, handled by a plugin).
std::optional<LoadFailure::Kind> load_failure_kind(const GError* error);
// The kind of a main-frame load that a response decision not of the engine's stopped: the
// address, the status of its response (when one came) and the proxy it goes through (empty for
// none).
LoadFailure::Kind interrupted_load_kind(const std::string& url, std::optional<unsigned> status,
                                        const std::string& proxy);
std::vector<LoadFailure::CertificateProblem> certificate_problems(GTlsCertificateFlags flags);

}  // namespace corvel
