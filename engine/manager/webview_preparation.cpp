#include "engine/manager/webview_preparation.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

#include "engine/app_manager.h"
#include "engine/default_port.h"
#include "engine/ipc/ipc_scheme.h"
#include "engine/manager/label.h"
#include "engine/path/app_dirs.h"
#include "engine/protocol/asset_scheme.h"
#include "engine/scripts/scripts.h"
#include "engine/url_parts.h"
#include "runtime/log.h"

namespace corvel {
namespace {

// The host as a page's origin writes it: IPv6 literals in brackets, and web hosts in lower case
// (they are case-insensitive), so the asset scheme's allowed origin matches the page's Origin.
std::string origin_host(const UrlParts& url) {
  std::string host = url.host.value_or("");
  if (default_port(url.scheme) >= 0) {
    for (char& c : host) c = static_cast<char>(g_ascii_tolower(c));
  }
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return host;
}

std::string pattern_json(const Pattern& pattern) {
  return nlohmann::json{{"pattern", std::string(pattern.name())}}.dump();
}

// Engine, plugin, context and builder scripts, in their fixed order.
std::vector<InitializationScript> initialization_scripts(AppManager& manager, const std::string& window_label,
                                                         const std::string& webview_label,
                                                         const WebviewAttributes& attributes) {
  const Config& config = manager.config();
  std::vector<InitializationScript> scripts{
      {scripts::engine_globals_script(), true},
      {manager.webviews().invoke_initialization_script, true},
      {scripts::metadata_script(window_label, webview_label), true},
      {scripts::init_bundle_script(config.app.security.freeze_prototype, pattern_json(manager.pattern()), "",
                                   attributes.use_https_scheme),
       true},
  };
  for (auto& script : manager.plugins().initialization_scripts()) scripts.push_back(std::move(script));
  if (auto& sources = manager.global_script_sources()) {
    for (auto& source : *sources) scripts.push_back({source, true});
  }
  for (auto& script : attributes.initialization_scripts) scripts.push_back(script);
  return scripts;
}

void install_schemes(const std::shared_ptr<AppManager>& manager, PendingWebview& pending, const std::string& origin,
                     WebResourceRequestHook hook) {
  for (auto& [scheme, handler] : manager->webviews().uri_scheme_protocols()) {
    pending.uri_scheme_handlers.emplace(scheme, std::move(handler));
  }
  if (!pending.uri_scheme_handlers.count("corvel")) {
    std::weak_ptr<AppManager> weak = manager;
    AssetLookup lookup = [weak](std::string path) -> EngineResult<Asset> {
      auto m = weak.lock();
      if (!m) return fail(Error(Error::Kind::AssetNotFound, {path}));
      return m->get_asset(std::move(path));
    };
    pending.uri_scheme_handlers.emplace(
        "corvel", make_asset_scheme_handler(std::move(lookup), manager->config().app.security.headers, origin,
                                            std::move(hook)));
  }
  if (!pending.uri_scheme_handlers.count("ipc")) {
    pending.uri_scheme_handlers.emplace("ipc", make_ipc_scheme_handler(manager));
  }
}

void install_page_load_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                               WebviewBuilder::PageLoadHandler own) {
  std::string label = pending.label;
  pending.on_page_load_handler = [manager, label, own = std::move(own)](const std::string& url, PageLoadEvent event) {
    // The application's handler and the plugins' hooks are given the webview, so they need it registered.
    if (auto webview = manager->webviews().get(label)) {
      PageLoadPayload payload{url, event};
      if (manager->webviews().on_page_load) manager->webviews().on_page_load(*webview, payload);
      manager->plugins().on_page_load(*webview, payload);
    }
    if (own) own(url, event);
  };
}

// Script listeners belong to the document that registered them: when it goes, so do they, or a
// page that listened for a close request and then reloaded would keep its window open for ever.
void install_load_committed_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending) {
  std::weak_ptr<AppManager> weak = manager;
  pending.load_committed_handler = [weak, label = pending.label] {
    if (auto m = weak.lock()) m->listeners().unlisten_all_js(label);
  };
}

void install_permission_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                                WebviewBuilder::PermissionHandler own) {
  if (!own && !manager->webviews().on_permission) return;
  std::string label = pending.label;
  pending.permission_handler = [manager, label, own = std::move(own)](PermissionKind kind) {
    if (own) {
      PermissionAnswer answer = own(kind);
      if (answer != PermissionAnswer::Default) return answer;
    }
    auto webview = manager->webviews().get(label);
    if (webview && manager->webviews().on_permission) return manager->webviews().on_permission(*webview, kind);
    return PermissionAnswer::Default;
  };
}

void install_navigation_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                                WebviewBuilder::NavigationHandler own) {
  std::string label = pending.label;
  pending.navigation_handler = [manager, label, own = std::move(own)](const std::string& url) {
    if (own && !own(url)) return false;
    auto webview = manager->webviews().get(label);
    if (!webview) return true;
    return manager->plugins().on_navigation(*webview, url);
  };
}

// The configured directory, else the application-local data directory; created when missing.
EngineResult<void> prepare_data_directory(const AppManager& manager, WebviewAttributes& attributes) {
  if (!attributes.data_directory) {
    auto local = app_dirs::app_local_data_dir(manager.config());
    if (local) {
      attributes.data_directory = *local;
    } else {
      log::warn("corvel::manager::webview",
                "failed to resolve the app local data directory, the webview falls back to its default data "
                "directory: " + local.error().to_string());
    }
  }
  if (attributes.data_directory) {
    std::error_code error;
    std::filesystem::create_directories(*attributes.data_directory, error);
    if (error) return fail(Error::io(error.message()));
  }
  return {};
}

}  // namespace

EngineResult<std::string> url_to_load(const WebviewUrl& url) {
  std::string out;
  if (url.kind == WebviewUrl::Kind::AppPath) {
    if (url.value == "index.html") {
      out = kAssetOrigin;
    } else {
      GError* error = nullptr;
      char* resolved = g_uri_resolve_relative(kAssetOrigin, url.value.c_str(), G_URI_FLAGS_NONE, &error);
      if (!resolved) {
        std::string text = error ? error->message : "invalid path";
        g_clear_error(&error);
        return fail(Error(Error::Kind::InvalidUrl, {text}));
      }
      out = resolved;
      g_free(resolved);
    }
  } else {
    out = url.value;
  }
  auto parsed = parse_url_parts(out);
  if (parsed && parsed->scheme == "data") {
    return fail(Error::anyhow("data URLs are not supported without the `webview-data-url` feature."));
  }
  return out;
}

std::string window_origin(const std::string& url) {
  auto parsed = parse_url_parts(url);
  if (!parsed || parsed->scheme == "data" || parsed->host.value_or("").empty()) return "null";
  std::string origin = parsed->scheme + "://" + origin_host(*parsed);
  if (parsed->port >= 0 && parsed->port != default_port(parsed->scheme)) origin += ":" + std::to_string(parsed->port);
  return origin;
}

EngineResult<PendingWebview> prepare_webview(const std::shared_ptr<AppManager>& manager, WebviewBuilder builder,
                                             const std::string& window_label) {
  if (!is_label_valid(builder.label)) return fail(Error::runtime(RuntimeError::Kind::InvalidWindowLabel));
  if (manager->webviews().contains(builder.label)) {
    return fail(Error(Error::Kind::WebviewLabelAlreadyExists, {builder.label}));
  }
  auto url = url_to_load(builder.url);
  if (!url) return fail(std::move(url).error());

  PendingWebview pending;
  pending.label = builder.label;
  pending.attributes = std::move(builder.attributes);
  pending.attributes.url = *url;
  pending.uri_scheme_handlers = std::move(builder.uri_scheme_handlers);
  pending.download_started_handler = std::move(builder.download_started_handler);
  pending.download_completed_handler = std::move(builder.download_completed_handler);

  std::string origin = window_origin(*url);
  pending.attributes.initialization_scripts =
      initialization_scripts(*manager, window_label, pending.label, pending.attributes);
  install_schemes(manager, pending, origin, std::move(builder.web_resource_request_hook));
  install_page_load_handler(manager, pending, std::move(builder.page_load_handler));
  install_load_committed_handler(manager, pending);
  install_permission_handler(manager, pending, std::move(builder.permission_handler));
  std::weak_ptr<AppManager> weak = manager;
  pending.ipc_handler = [weak](const DetachedWebview& webview, std::string uri, std::string body) {
    if (auto m = weak.lock()) handle_ipc_post_message(m, webview, std::move(uri), std::move(body));
  };
  if (auto dir = prepare_data_directory(*manager, pending.attributes); !dir) return fail(std::move(dir).error());
  if (pending.attributes.zoom_hotkeys_enabled) pending.attributes.initialization_scripts.push_back(
      {scripts::zoom_hotkeys_script(), true});
  install_navigation_handler(manager, pending, std::move(builder.navigation_handler));
  return pending;
}

}  // namespace corvel
