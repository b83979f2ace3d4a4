#pragma once
// Failed main-frame loads of a web view go to the pending webview's load-failure handler, which
// may name a page to show instead of the web engine's error page.
#include <webkit2/webkit2.h>

#include <vector>

#include "runtime/pending.h"

namespace corvel {

void connect_load_failure_handler(WebKitWebView* view);

// The failure kind of a web engine error; none for a load that was only cancelled or
// interrupted (stopped, replaced by another navigation, turned into a download).
std::optional<LoadFailure::Kind> load_failure_kind(const GError* error);
std::vector<LoadFailure::CertificateProblem> certificate_problems(GTlsCertificateFlags flags);

}  // namespace corvel
