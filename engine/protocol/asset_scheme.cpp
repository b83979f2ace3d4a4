/*
 * Answers page requests by turning an asset lookup into a complete HTTP response. The handler
 * starts a task for each request, and that task cuts the path out of the URI, collects the
 * headers, looks up the asset and passes the result to the responder. Any error on the way becomes
 * a 500 response carrying the error text, so the responder gets an answer in either case. The
 * settings are shared by the tasks and never change after the handler is made.
 */
#include "engine/protocol/asset_scheme.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/async_runtime.h"

namespace corvel {
namespace {

constexpr std::string_view kOrigin = "corvel://localhost";

// Header values may not hold line breaks or other control bytes (tab excepted).
bool valid_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    // Plain char may be signed, so without the cast bytes from 0x80 up would compare below 0x20
    // and UTF-8 text would be refused.
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7f;
  });
}

EngineResult<void> add_header(HttpResponse& response, std::string_view name, std::string_view value) {
  if (!valid_header_value(value)) {
    return fail(Error::runtime(RuntimeError::Kind::InvalidHeaderValue,
                               "failed to parse header value of `" + std::string(name) + "`"));
  }
  response.headers.append(name, value);
  return {};
}

// Configured headers and the origin are checked before the lookup runs, so one bad value fails the
// request without touching the asset.
EngineResult<HttpResponse> asset_response(const AssetLookup& lookup, const std::optional<HeaderConfig>& headers,
                                          const std::string& window_origin, const std::string& path) {
  HttpResponse response;
  response.status = 200;
  std::vector<std::pair<std::string, std::string>> entries;
  if (headers) entries = headers->entries();
  entries.emplace_back("Access-Control-Allow-Origin", window_origin);
  for (const auto& [name, value] : entries) {
    if (auto added = add_header(response, name, value); !added) return fail(std::move(added.error()));
  }
  EngineResult<Asset> asset = lookup(path);
  if (!asset) return fail(std::move(asset.error()));
  if (auto added = add_header(response, "Content-Type", asset->mime_type); !added) {
    return fail(std::move(added.error()));
  }
  if (asset->csp_header) {
    if (auto added = add_header(response, "Content-Security-Policy", *asset->csp_header); !added) {
      return fail(std::move(added.error()));
    }
  }
  response.body = std::move(asset->bytes);
  return response;
}

HttpResponse failure_response(const Error& error, const std::string& window_origin) {
  HttpResponse response = HttpResponse::text(500, "text/plain", error.to_string());
  // The origin may be the very value that caused the failure, so it is checked again and left out
  // if invalid.
  if (valid_header_value(window_origin)) response.headers.append("Access-Control-Allow-Origin", window_origin);
  return response;
}

}  // namespace

std::string asset_request_path(const std::string& uri) {
  std::string_view text(uri);
  text = text.substr(0, text.find_first_of("?#"));
  if (!text.starts_with(kOrigin)) return {};
  return std::string(text.substr(kOrigin.size()));
}

HttpResponse respond_to_asset_request(const AssetLookup& lookup, const std::optional<HeaderConfig>& headers,
                                      const std::string& window_origin, const WebResourceRequestHook& hook,
                                      const HttpRequest& request) {
  EngineResult<HttpResponse> response = asset_response(lookup, headers, window_origin, asset_request_path(request.uri));
  if (!response) return failure_response(response.error(), window_origin);
  // The hook sees successful responses only; failures have already returned above.
  if (hook) hook(request, *response);
  return std::move(*response);
}

SchemeHandler make_asset_scheme_handler(AssetLookup lookup, std::optional<HeaderConfig> headers,
                                        std::string window_origin, WebResourceRequestHook hook) {
  struct Shared {
    AssetLookup lookup;
    std::optional<HeaderConfig> headers;
    std::string window_origin;
    WebResourceRequestHook hook;
  };
  auto shared = std::make_shared<const Shared>(
      Shared{std::move(lookup), std::move(headers), std::move(window_origin), std::move(hook)});
  return [shared](const std::string&, HttpRequest request, Responder respond) {
    // Copying the task then copies a pointer, not the request and its contents.
    auto owned = std::make_shared<HttpRequest>(std::move(request));
    async_runtime::spawn([shared, owned, respond = std::move(respond)] {
      respond(respond_to_asset_request(shared->lookup, shared->headers, shared->window_origin, shared->hook, *owned));
    });
  };
}

}  // namespace corvel
