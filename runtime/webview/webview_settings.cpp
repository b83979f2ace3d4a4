/*
 * Carries webview attributes over into WebKitGTK: feature switches, background colour and network
 * proxy. The functions keep no state; the values live in the view, its settings object, its web
 * context or the context's data manager. A change made on the context therefore reaches the other
 * views that share it.
 */
#include "runtime/webview/webview_settings.h"

#include <cstdlib>
#include <cstring>

namespace corvel {

void apply_webview_settings(WebKitWebView* view, const WebviewAttributes& a) {
  if (WebKitInputMethodContext* ime = webkit_web_view_get_input_method_context(view)) {
    webkit_input_method_context_set_enable_preedit(ime, FALSE);
  }
  // Scrollbar appearance belongs to the web context, not to this view alone. The macros silence
  // the deprecation warning for this one call.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  webkit_web_context_set_use_system_appearance_for_scrollbars(webkit_web_view_get_context(view), FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_page_cache(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, a.back_forward_navigation_gestures);
  // From here on a setting is written only when the attribute asks for it, so otherwise the
  // existing value stays. An unset devtools counts as false and does not switch the extras off.
  if (a.clipboard) webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  if (a.user_agent) webkit_settings_set_user_agent(settings, a.user_agent->c_str());
  if (a.devtools.value_or(false)) webkit_settings_set_enable_developer_extras(settings, TRUE);
  if (a.javascript_disabled) webkit_settings_set_enable_javascript(settings, FALSE);
  // For tests only: a camera and a microphone that exist without hardware (under Xvfb, say).
  const char* mock = std::getenv("CORVEL_MOCK_CAPTURE_DEVICES");
  // Only the exact value "1" counts; "true" or an empty value changes nothing.
  if (mock && std::strcmp(mock, "1") == 0) {
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }
}

void set_webview_background(WebKitWebView* view, Rgba c) {
  // Channels from 0 to 255 become 0 to 1, so 128 gives about 0.502. The divisor must be a double:
  // integer division would turn every value below 255 into 0.
  GdkRGBA color{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  webkit_web_view_set_background_color(view, &color);
}

void apply_initial_background(WebKitWebView* view, const WebviewAttributes& a) {
  if (a.transparent) {
    set_webview_background(view, Rgba{0, 0, 0, 0});
  } else if (a.background_color) {
    set_webview_background(view, *a.background_color);
  }
}

void apply_proxy(WebKitWebContext* context, const std::string& address) {
  // The list ends at its first null, so this one is empty.
  const char* const no_bypass[] = {nullptr};
  WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(address.c_str(), no_bypass);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                          WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  // The settings object still belongs to this function after the call, so it is freed here.
  webkit_network_proxy_settings_free(proxy);
}

}  // namespace corvel
