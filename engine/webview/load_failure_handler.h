#pragma once
// The application's answer to a failed main-frame load of a webview: the address of a page to
// show in its place (an embedded page over "corvel://localhost", say), or none to keep the web
// engine's own error page.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/pending.h"

namespace corvel {

class AppManager;
class Webview;

using LoadFailedHandler = std::function<std::optional<std::string>(const Webview&, const LoadFailure&)>;

// Connects the application's handler, when it has one, to the pending webview; the handler is
// asked only while the webview is registered.
void install_load_failed_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending);

}  // namespace corvel
