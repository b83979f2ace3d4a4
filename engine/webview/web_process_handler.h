#pragma once
// The application's answer when the web process of a webview's page ends: the address of a page
// to load in its place, or none to have the page reloaded.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/pending.h"

namespace corvel {

class AppManager;
class Webview;

using WebProcessTerminatedHandler =
    std::function<std::optional<std::string>(const Webview&, const WebProcessTermination&)>;

// Connects the application's handler, when it has one, to the pending webview; the handler is
// asked only while the webview is registered.
void install_web_process_terminated_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending);

}  // namespace corvel
