/*
 * Parses the address with GLib and gives up silently when that fails.
 */
#include "runtime/webview/host_prefetch.h"

#include <gio/gio.h>

namespace corvel {

void prefetch_host_of(WebKitWebContext* context, const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  const bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  // `host` points into `uri`, so the unref has to come after this call.
  if (web && host && *host && !g_hostname_is_ip_address(host)) webkit_web_context_prefetch_dns(context, host);
  g_uri_unref(uri);
}

}  // namespace corvel
