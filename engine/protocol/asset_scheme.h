#pragma once
// The handler of `corvel` scheme requests: embedded assets at the origin "corvel://localhost".
#include <functional>
#include <optional>
#include <string>

#include "engine/config/get_asset.h"
#include "engine/config/header_config.h"
#include "engine/error.h"
#include "runtime/scheme/http.h"

namespace corvel {

using AssetLookup = std::function<EngineResult<Asset>(std::string path)>;
// Given the request and the finished response, which it may change.
using WebResourceRequestHook = std::function<void(const HttpRequest&, HttpResponse&)>;

// The request path after the origin, without query or fragment; empty for any other URI.
std::string asset_request_path(const std::string& uri);

// The complete answer to one request, built on the calling thread.
HttpResponse respond_to_asset_request(const AssetLookup& lookup, const std::optional<HeaderConfig>& headers,
                                      const std::string& window_origin, const WebResourceRequestHook& hook,
                                      const HttpRequest& request);

// Answers every request from a task of the async pool, so a lookup never blocks the main thread.
SchemeHandler make_asset_scheme_handler(AssetLookup lookup, std::optional<HeaderConfig> headers,
                                        std::string window_origin, WebResourceRequestHook hook);

}  // namespace corvel
