#pragma once
// Turns a webview builder into a pending webview: the address it loads, its initialization
// scripts, its schemes, its handlers and its data directory.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/config/window_config.h"
#include "engine/error.h"
#include "engine/manager/webview_builder.h"
#include "runtime/pending.h"

namespace corvel {

class AppManager;

inline constexpr const char* kAssetOrigin = "corvel://localhost";

// The address a webview with this URL loads, as the URL reader serialises it. An app path is
// resolved against the asset origin; a URL that does not parse is `InvalidWebviewUrl`.
EngineResult<std::string> url_to_load(const WebviewUrl& url);
// The origin of a web URL ("https://example.com:8443"); scheme "://" host [":" port] for a
// custom scheme with a host ("corvel://localhost"); otherwise "null".
std::string window_origin(const std::string& url);

/// The application-local data directory, where webviews keep their data unless told otherwise.
EngineResult<std::filesystem::path> local_data_dir(AppManager& manager);

// Everything the runtime needs to make the webview. The caller has checked and claimed its label.
EngineResult<PendingWebview> prepare_webview(const std::shared_ptr<AppManager>& manager, WebviewBuilder builder,
                                             const std::string& window_label);

}  // namespace corvel
