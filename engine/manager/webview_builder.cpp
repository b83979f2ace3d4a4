/*
 * Collects the description of a webview before it exists. The setters move their argument into a
 * public field and return the builder itself, so calls can be chained. Nothing is created or
 * checked here; prepare_webview later moves the fields into a pending webview.
 */
#include "engine/manager/webview_builder.h"

namespace corvel {

WebviewBuilder::WebviewBuilder(std::string label_, WebviewUrl url_) : label(std::move(label_)), url(std::move(url_)) {}

// Handlers, scripts and schemes have no counterpart here and start out empty, to be added with the
// setters.
WebviewBuilder WebviewBuilder::from_config(const WindowConfig& config) {
  WebviewBuilder builder(config.label, config.url);
  WebviewAttributes& a = builder.attributes;
  a.user_agent = config.user_agent;
  a.drag_drop_enabled = config.drag_drop_enabled;
  a.transparent = config.transparent;
  a.background_color = config.background_color;
  a.data_directory = config.data_directory;
  a.incognito = config.incognito;
  a.proxy_url = config.proxy_url;
  a.zoom_hotkeys_enabled = config.zoom_hotkeys_enabled;
  a.use_https_scheme = config.use_https_scheme;
  a.devtools = config.devtools;
  a.javascript_disabled = config.javascript_disabled;
  a.visible = config.visible;
  a.focus = config.focus;
  return builder;
}

WebviewBuilder& WebviewBuilder::initialization_script(std::string script, bool for_main_frame_only) {
  attributes.initialization_scripts.push_back({std::move(script), for_main_frame_only});
  return *this;
}
// A second call replaces the first handler instead of adding to it.
WebviewBuilder& WebviewBuilder::on_navigation(NavigationHandler handler) {
  navigation_handler = std::move(handler);
  return *this;
}
WebviewBuilder& WebviewBuilder::on_page_load(PageLoadHandler handler) {
  page_load_handler = std::move(handler);
  return *this;
}
WebviewBuilder& WebviewBuilder::on_permission(PermissionHandler handler) {
  permission_handler = std::move(handler);
  return *this;
}
WebviewBuilder& WebviewBuilder::on_web_resource_request(WebResourceRequestHook hook) {
  web_resource_request_hook = std::move(hook);
  return *this;
}
// Assignment lets a later handler for the same scheme win. These handlers also take precedence
// over the application's for that scheme, because install_schemes does not overwrite them.
WebviewBuilder& WebviewBuilder::register_uri_scheme_protocol(std::string scheme, SchemeHandler handler) {
  uri_scheme_handlers[std::move(scheme)] = std::move(handler);
  return *this;
}

}  // namespace corvel
