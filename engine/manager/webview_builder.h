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

/// Describes a webview before it exists: its label, page, attributes and handlers.
class WebviewBuilder {
 public:
  /// Allows (true) or denies a navigation to the address.
  using NavigationHandler = std::function<bool(const std::string& url)>;
  /// Needs no webview handle, so it also hears loads of a webview that is not registered (yet).
  using PageLoadHandler = std::function<void(const std::string& url, PageLoadEvent)>;
  /// Asked before the application's permission policy; an answer other than default is final.
  using PermissionHandler = std::function<PermissionAnswer(const PermissionRequest&)>;

  /// A webview with this label showing this page.
  WebviewBuilder(std::string label, WebviewUrl url);
  /// A webview as a window configuration describes it.
  static WebviewBuilder from_config(const WindowConfig& config);

  /// A script run in every page before its own, in the main frame only unless told.
  WebviewBuilder& initialization_script(std::string script, bool for_main_frame_only = true);
  /// Asked for each navigation, after the plugins.
  WebviewBuilder& on_navigation(NavigationHandler handler);
  /// Told when a page starts and finishes loading.
  WebviewBuilder& on_page_load(PageLoadHandler handler);
  /// Answers the page's permission requests.
  WebviewBuilder& on_permission(PermissionHandler handler);
  /// Sees, and may answer, every request of the page to the engine's schemes.
  WebviewBuilder& on_web_resource_request(WebResourceRequestHook hook);
  /// Serves a URI scheme of its own in this webview.
  WebviewBuilder& register_uri_scheme_protocol(std::string scheme, SchemeHandler handler);

  std::string label;  ///<  its label
  WebviewUrl url;  ///<  the page it opens
  WebviewAttributes attributes;  ///<  its settings (user agent, zoom, data directory, ...)
  NavigationHandler navigation_handler;  ///<  see on_navigation()
  PageLoadHandler page_load_handler;  ///<  see on_page_load()
  PermissionHandler permission_handler;  ///<  see on_permission()
  WebResourceRequestHook web_resource_request_hook;  ///<  see on_web_resource_request()
  std::function<bool(const std::string&, std::filesystem::path&)> download_started_handler;  ///<  allows a download (true) and may change where it goes
  std::function<void(const std::string&, std::optional<std::filesystem::path>, bool)> download_completed_handler;  ///<  told where a download went and whether it succeeded
  std::map<std::string, SchemeHandler> uri_scheme_handlers;  ///<  see register_uri_scheme_protocol()
};

}  // namespace corvel
