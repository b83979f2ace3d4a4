#include "runtime/proxy_url.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace corvel {
namespace {

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

std::string lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Hosts of special schemes (http) are case-insensitive; others are kept as written.
std::string host_text(GUri* uri, bool special) {
  const char* host = g_uri_get_host(uri);
  if (!host) return {};
  std::string text = special ? lower(host) : std::string(host);
  // GLib returns an IPv6 host without brackets; "::1" becomes "[::1]" again so its colons can't
  // run into the port.
  if (text.find(':') != std::string::npos) return "[" + text + "]";
  return text;
}

std::string port_text(GUri* uri, int default_port) {
  int port = g_uri_get_port(uri);
  // GLib reports a missing port as -1. The caller passes -1 as the socks5 default, so an explicit
  // socks5 port is always kept.
  if (port < 0 || port == default_port) return {};
  return std::to_string(port);
}

}  // namespace

RuntimeResult<std::string> proxy_address(std::string_view url) {
  std::string text(url);
  UriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!uri) return fail(RuntimeError(RuntimeError::Kind::InvalidProxyUrl));
  std::string scheme = lower(g_uri_get_scheme(uri.get()));
  if (scheme != "http" && scheme != "socks5") return fail(RuntimeError(RuntimeError::Kind::InvalidProxyUrl));
  bool special = scheme == "http";
  return scheme + "://" + host_text(uri.get(), special) + ":" + port_text(uri.get(), special ? 80 : -1);
}

}  // namespace corvel
