#include "app/network_retry.h"

#include <gio/gio.h>

#include <map>
#include <string>

#include "engine/webview/webview.h"

namespace nuvel {
namespace {

// Only the unreachable page defines the retry, and only its network variant retries by itself.
constexpr const char* kRetryScript =
    "if (location.protocol === 'corvel:' && location.host === 'localhost' &&"
    " location.pathname === '/unreachable.html' && typeof window.nuvelRetryWhenOnline === 'function')"
    " window.nuvelRetryWhenOnline();";

// Never destroyed: the handles must not be released by static destruction at exit.
std::map<std::string, corvel::Webview>& watched() {
  static auto* webviews = new std::map<std::string, corvel::Webview>();
  return *webviews;
}

void on_network_changed(GNetworkMonitor*, gboolean available, gpointer) {
  if (!available) return;
  for (auto& [label, webview] : watched()) (void)webview.eval(kRetryScript);
}

}  // namespace

void retry_when_network_returns(const corvel::Webview& webview) {
  static bool connected = false;
  if (!connected) {
    connected = true;
    g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(on_network_changed), nullptr);
  }
  watched().insert_or_assign(webview.label(), webview);
}

}  // namespace nuvel
