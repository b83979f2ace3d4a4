/*
 * Reads addresses through GLib's GUri, either into owned parts for comparison or into a shortened
 * form for logs. Both functions first copy the text, because GLib needs a terminated string.
 */
#include "engine/url_parts.h"

#include <glib.h>

#include <memory>

namespace corvel {

std::optional<UrlParts> parse_url_parts(std::string_view text, UrlReading reading) {
  // GLib would stop at the NUL and accept only the text before it.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const auto flags = reading == UrlReading::Relaxed
                         ? static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED)
                         : G_URI_FLAGS_NONE;
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(std::string(text).c_str(), flags, nullptr),
                                                    g_uri_unref);
  if (!uri) return std::nullopt;
  UrlParts parts;
  parts.scheme = g_uri_get_scheme(uri.get());
  for (char& c : parts.scheme) c = static_cast<char>(g_ascii_tolower(c));
  // Null for an address like "mailto:a", which leaves `host` without a value.
  if (const char* host = g_uri_get_host(uri.get())) parts.host = host;
  parts.port = g_uri_get_port(uri.get());
  parts.path = g_uri_get_path(uri.get());
  return parts;
}

std::string address_for_log(std::string_view text) {
  std::string owned(text.substr(0, text.find('\0')));
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(owned.c_str(), flags, nullptr), g_uri_unref);
  if (!uri) return owned.substr(0, owned.find_first_of("?#"));
  char* shown = g_uri_to_string_partial(uri.get(), static_cast<GUriHideFlags>(G_URI_HIDE_USERINFO | G_URI_HIDE_QUERY |
                                                                               G_URI_HIDE_FRAGMENT));
  // Copied before `g_free` releases GLib's string; a null result becomes an empty text.
  std::string out = shown ? shown : "";
  g_free(shown);
  return out;
}

}  // namespace corvel
