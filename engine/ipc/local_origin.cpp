#include "engine/ipc/local_origin.h"

#include <glib.h>

#include <memory>
#include <optional>

#include "engine/config/config.h"
#include "engine/default_port.h"
#include "engine/ipc/absolute_url.h"

namespace corvel {

namespace {

constexpr std::string_view kAssetScheme = "corvel";
constexpr std::string_view kAssetHost = "localhost";
constexpr const char* kAssetOriginUrl = "corvel://localhost";

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty when the URL has none
  bool has_host = false;
  int port = -1;  // -1: none, or the scheme's default
  bool can_be_base = false;
};

std::string ascii_lower(const char* text) {
  std::unique_ptr<gchar, decltype(&g_free)> lower(g_ascii_strdown(text ? text : "", -1), g_free);
  return lower.get();
}


std::optional<UrlParts> parse_url(std::string_view text) {
  const std::string owned(text);
  if (owned.find('\0') != std::string::npos) return std::nullopt;
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(owned.c_str(), flags, nullptr), g_uri_unref);
  if (!uri) return std::nullopt;
  UrlParts parts;
  parts.scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  parts.has_host = host != nullptr;
  parts.host = ascii_lower(host);
  parts.port = g_uri_get_port(uri.get());
  if (parts.port == default_port(parts.scheme)) parts.port = -1;
  const std::string_view path = g_uri_get_path(uri.get());
  parts.can_be_base = parts.has_host || path.starts_with('/');
  return parts;
}

// Whether `base` can write `url` as a relative reference.
bool relative_to(const UrlParts& base, const UrlParts& url) {
  return base.can_be_base && base.scheme == url.scheme && base.has_host == url.has_host && base.host == url.host &&
         base.port == url.port;
}

}  // namespace

std::string application_url(const Config& config) {
  const std::string& dist = config.build.frontend_dist;
  return is_absolute_url(dist) ? dist : kAssetOriginUrl;
}

bool is_local_url(std::string_view url, std::string_view application_url,
                  const std::function<bool(std::string_view scheme)>& is_app_scheme) {
  const auto parts = parse_url(url);
  if (!parts) return false;
  if (parts->scheme == kAssetScheme && parts->has_host && parts->host == kAssetHost) return true;
  if (const auto app = parse_url(application_url); app && relative_to(*app, *parts)) return true;
  return is_app_scheme && is_app_scheme(parts->scheme);
}

}  // namespace corvel
