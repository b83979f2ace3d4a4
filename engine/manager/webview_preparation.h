#pragma once
// Turns a webview builder into a pending webview: the address it loads, its initialization
// scripts, its schemes, its handlers and its data directory.
#include <memory>
#include <string>

#include "engine/config/window_config.h"
#include "engine/error.h"
#include "engine/manager/webview_builder.h"
#include "runtime/pending.h"

namespace corvel {

class AppManager;

inline constexpr const char* kAssetOrigin = "corvel://localhost";

// The address a webview with this URL loads.
EngineResult<std::string> url_to_load(const WebviewUrl& url);
// "null", or scheme "://" host, with ":port" when a non-default port is written.
std::string window_origin(const std::string& url);

EngineResult<PendingWebview> prepare_webview(const std::shared_ptr<AppManager>& manager, WebviewBuilder builder,
                                             const std::string& window_label);

}  // namespace corvel
