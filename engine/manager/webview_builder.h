#pragma once
// Describes a webview before it exists; turned into a pending webview by `prepare_webview`.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/config/window_config.h"
#include "engine/protocol/asset_scheme.h"
#include "runtime/pending.h"

namespace corvel {

class AppManager;
class Webview;

class WebviewBuilder {
 public:
  using NavigationHandler = std::function<bool(const std::string& url)>;
  // Needs no webview handle, so it also hears loads of a webview that is not registered (yet).
  using PageLoadHandler = std::function<void(const std::string& url, PageLoadEvent)>;
  // Asked before the application's permission policy; an answer other than default is final.
  using PermissionHandler = std::function<PermissionAnswer(const PermissionRequest&)>;

  WebviewBuilder(std::string label, WebviewUrl url);
  static WebviewBuilder from_config(const WindowConfig& config);

  WebviewBuilder& initialization_script(std::string script, bool for_main_frame_only = true);
  WebviewBuilder& on_navigation(NavigationHandler handler);
  WebviewBuilder& on_page_load(PageLoadHandler handler);
  WebviewBuilder& on_permission(PermissionHandler handler);
  WebviewBuilder& on_web_resource_request(WebResourceRequestHook hook);
  WebviewBuilder& register_uri_scheme_protocol(std::string scheme, SchemeHandler handler);

  std::string label;
  WebviewUrl url;
  WebviewAttributes attributes;
  NavigationHandler navigation_handler;
  PageLoadHandler page_load_handler;
  PermissionHandler permission_handler;
  WebResourceRequestHook web_resource_request_hook;
  std::function<bool(const std::string&, std::filesystem::path&)> download_started_handler;
  std::function<void(const std::string&, std::optional<std::filesystem::path>, bool)> download_completed_handler;
  std::map<std::string, SchemeHandler> uri_scheme_handlers;
};

}  // namespace corvel
