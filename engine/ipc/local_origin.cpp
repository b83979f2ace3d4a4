#include "engine/ipc/local_origin.h"

#include <glib.h>

#include <optional>

#include "engine/config/config.h"
#include "engine/url/url.h"

namespace corvel {

namespace {

constexpr std::string_view kAssetScheme = "corvel";
constexpr std::string_view kAssetHost = "localhost";
constexpr const char* kAssetOriginUrl = "corvel://localhost";

// Where a URL points, as far as relative references care.
struct Location {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty when the URL has none
  bool has_host = false;
  int port = -1;  // -1: none, or the scheme's default
  bool can_be_base = false;
};

std::optional<Location> locate(std::string_view text) {
  const auto url = parse_url(text);
  if (!url) return std::nullopt;
  Location at;
  at.scheme = url->scheme;
  at.has_host = url->host.has_value();
  for (char c : url->hostname()) at.host += static_cast<char>(g_ascii_tolower(c));
  at.port = url->port ? *url->port : -1;
  at.can_be_base = !url->has_opaque_path();
  return at;
}

// Whether `base` can write `url` as a relative reference.
bool relative_to(const Location& base, const Location& url) {
  return base.can_be_base && base.scheme == url.scheme && base.has_host == url.has_host && base.host == url.host &&
         base.port == url.port;
}

}  // namespace

std::string application_url(const Config& config) {
  const std::string& dist = config.build.frontend_dist;
  return parse_url(dist) ? dist : kAssetOriginUrl;
}

bool is_local_url(std::string_view url, std::string_view application_url,
                  const std::function<bool(std::string_view scheme)>& is_app_scheme) {
  const auto parts = locate(url);
  if (!parts) return false;
  if (parts->scheme == kAssetScheme && parts->has_host && parts->host == kAssetHost) return true;
  if (const auto app = locate(application_url); app && relative_to(*app, *parts)) return true;
  return is_app_scheme && is_app_scheme(parts->scheme);
}

}  // namespace corvel
