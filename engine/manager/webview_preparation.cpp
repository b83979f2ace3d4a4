/*
 * Builds the PendingWebview from which the runtime makes a webview. prepare_webview() resolves the
 * address first, moves the builder's settings over, and then lets a series of install functions
 * add scripts, schemes and handlers to the same pending object. Those functions read its label and
 * attributes, so both must be filled in before they run. The handlers outlive the preparation:
 * they keep their own copy of the label and look the webview up in the registry at each call,
 * because it is not registered yet when they are made.
 */
#include "engine/manager/webview_preparation.h"

#include <filesystem>
#include <system_error>

#include "engine/app_manager.h"
#include "engine/ipc/ipc_scheme.h"
#include "engine/env.h"
#include "engine/manager/navigation_policy.h"
#include "engine/path/app_dirs.h"
#include "engine/protocol/asset_scheme.h"
#include "engine/scripts/scripts.h"
#include "engine/url/url.h"
#include "engine/url/utf8.h"
#include "engine/webview/load_failure_handler.h"
#include "engine/webview/permission_policy.h"
#include "engine/webview/web_process_handler.h"
#include "runtime/log.h"

namespace corvel {
namespace {

// Serialising through the JSON library escapes the name; a pattern called `x` gives
// {"pattern":"x"}.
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
  // Copied, not moved: `attributes` is const here, and the caller replaces this very list with the
  // result.
  for (auto& script : attributes.initialization_scripts) scripts.push_back(script);
  return scripts;
}

// Precedence comes from emplace(), which leaves an existing entry alone: the builder's own
// handlers are already in `pending`, registered schemes come next, and the built-in "corvel" and
// "ipc" handlers fill in only what is still free.
void install_schemes(const std::shared_ptr<AppManager>& manager, PendingWebview& pending, const std::string& origin,
                     WebResourceRequestHook hook) {
  for (auto& [scheme, handler] : manager->webviews().uri_scheme_protocols()) {
    pending.uri_scheme_handlers.emplace(scheme, std::move(handler));
  }
  if (!pending.uri_scheme_handlers.count("corvel")) {
    // A weak pointer keeps the handler from holding the manager alive; a request that arrives
    // after the manager is gone is answered as an asset not found.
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

// For a registered webview the order is the application's handler, the plugins, then the builder's
// own handler. The last runs for an unregistered webview too, since it takes only the address and
// the event.
void install_page_load_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                               WebviewBuilder::PageLoadHandler own) {
  std::string label = pending.label;
  pending.on_page_load_handler = [manager, label, own = std::move(own)](const std::string& url, PageLoadEvent event) {
    // Asked first so that the message is not put together for every page load when debug logging
    // is off.
    if (log::enabled(log::Level::Debug, "corvel::manager::webview")) {
      log::debug("corvel::manager::webview", std::string("page load ") +
                                                 (event == PageLoadEvent::Started ? "started" : "finished") + " in `" +
                                                 label + "`: " + url);
    }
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

// The builder's handler, the plugins and the policy are asked in that order, and the first no ends
// it, so a later one may assume the earlier ones agreed. The policy comes last because its choice
// can have effects, such as opening the address outside, that must not happen for a navigation
// already denied.
void install_navigation_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                                WebviewBuilder::NavigationHandler own) {
  std::string label = pending.label;
  const bool popup = pending.attributes.opener.has_value();
  pending.navigation_handler = [manager, label, popup, own = std::move(own)](const NavigationAction& action) {
    if (own && !own(action.url)) return false;
    auto webview = manager->webviews().get(label);
    // Plugins and the policy's notice need a webview handle, so until the label is registered the
    // builder's handler alone decides.
    if (!webview) return true;
    if (!manager->plugins().on_navigation(*webview, action.url)) return false;
    const auto& policy = manager->webviews().navigation_policy;
    if (!policy) return true;
    return follow_navigation_policy(
        *policy, navigation_request(NavigationRequest::Kind::Navigation, action, label, popup), webview->dispatcher());
  };
}

// Without an application policy, new-window requests keep WebKit's default.
void install_new_window_handler(const std::shared_ptr<AppManager>& manager, PendingWebview& pending) {
  // Checked once, at preparation, whereas the navigation handler looks at each call. The policy
  // therefore has to be set before webviews are prepared, and must stay set, as the handler below
  // dereferences it unchecked.
  if (!manager->webviews().navigation_policy) return;
  std::string label = pending.label;
  const bool popup = pending.attributes.opener.has_value();
  pending.new_window_handler = [manager, label, popup](const NavigationAction& action) {
    return answer_new_window(manager, *manager->webviews().navigation_policy,
                             navigation_request(NavigationRequest::Kind::NewWindow, action, label, popup));
  };
}

// The configured directory, else the application-local data directory; created when missing.
EngineResult<void> prepare_data_directory(AppManager& manager, WebviewAttributes& attributes) {
  if (!attributes.data_directory) {
    auto local = local_data_dir(manager);
    if (local) {
      attributes.data_directory = *local;
    } else {
      // Not being able to name a directory is tolerated and leaves the attribute empty; not being
      // able to create a named one, further down, fails the whole preparation.
      log::warn("corvel::manager::webview",
                "failed to resolve the app local data directory, the webview falls back to its default data "
                "directory: " + local.error().to_string());
    }
  }
  if (attributes.data_directory) {
    std::error_code error;
    // The overload with an error code reports failure without throwing, and a directory that
    // already exists is no error.
    std::filesystem::create_directories(*attributes.data_directory, error);
    if (error) return fail(Error::io(error.message()));
  }
  return {};
}

}  // namespace

EngineResult<std::filesystem::path> local_data_dir(AppManager& manager) {
  // Without an Env in the application's state a default-constructed one is used, so the lookup
  // still goes ahead.
  auto env = manager.state().try_get<Env>();
  return app_dirs::app_local_data_dir({manager.config(), env ? *env : Env{}, manager.package_info().crate_name});
}


EngineResult<std::string> url_to_load(const WebviewUrl& url) {
  const bool app_path = url.kind == WebviewUrl::Kind::AppPath;
  if (app_path && url.value == "index.html") return std::string(kAssetOrigin);
  // Parsed once and dereferenced unchecked, which holds as long as kAssetOrigin is a valid URL.
  static const Url asset_origin = *parse_url(kAssetOrigin);
  auto parsed = app_path ? parse_url(url.value, &asset_origin) : parse_url(url.value);
  if (!parsed && app_path) return fail(Error(Error::Kind::InvalidUrl, {describe(parsed.error())}));
  if (!parsed) {
    return fail(Error(Error::Kind::InvalidWebviewUrl, {"`" + valid_utf8(url.value) + "`: " + describe(parsed.error())}));
  }
  // Tested on the parsed scheme, not on the text, and for app paths as well as external addresses.
  if (parsed->scheme == "data") {
    return fail(Error::anyhow("data URLs are not supported without the `webview-data-url` feature."));
  }
  return parsed->href();
}

std::string window_origin(const std::string& text) {
  auto url = parse_url(text);
  if (!url) return "null";
  if (url->has_tuple_origin()) return url->origin();
  // The web engine gives pages of custom schemes (the asset scheme among them) the origin of
  // their scheme, host and port, where the URL standard leaves them opaque; "file" stays "null".
  if (url->special() || url->hostname().empty()) return "null";
  return url->scheme + "://" + url->host_text();
}

// Fails when the address does not resolve or the data directory cannot be created; nothing is
// registered here, so the caller has only its label claim to give up.
EngineResult<PendingWebview> prepare_webview(const std::shared_ptr<AppManager>& manager, WebviewBuilder builder,
                                             const std::string& window_label) {
  auto url = url_to_load(builder.url);
  if (!url) return fail(std::move(url).error());

  PendingWebview pending;
  pending.label = builder.label;
  pending.attributes = std::move(builder.attributes);
  pending.attributes.url = *url;
  // Taken from the configuration after the builder's attributes were moved in, so it overrides
  // whatever the builder had set.
  pending.attributes.sandbox = manager->config().app.security.sandbox;
  // Has to come before install_schemes(), or the builder's handlers would not take precedence over
  // the registered and built-in ones.
  pending.uri_scheme_handlers = std::move(builder.uri_scheme_handlers);
  pending.download_started_handler = std::move(builder.download_started_handler);
  pending.download_completed_handler = std::move(builder.download_completed_handler);

  std::string origin = window_origin(*url);
  // The builder's scripts are still in the attributes while the new list is made, which ends with
  // them, so assigning over the old list loses none.
  pending.attributes.initialization_scripts =
      initialization_scripts(*manager, window_label, pending.label, pending.attributes);
  install_schemes(manager, pending, origin, std::move(builder.web_resource_request_hook));
  install_page_load_handler(manager, pending, std::move(builder.page_load_handler));
  install_load_committed_handler(manager, pending);
  install_permission_handlers(manager, pending, std::move(builder.permission_handler));
  install_load_failed_handler(manager, pending);
  install_web_process_terminated_handler(manager, pending);
  std::weak_ptr<AppManager> weak = manager;
  pending.ipc_handler = [weak](const DetachedWebview& webview, std::string uri, std::string body) {
    if (auto m = weak.lock()) handle_ipc_post_message(m, webview, std::move(uri), std::move(body));
  };
  if (auto dir = prepare_data_directory(*manager, pending.attributes); !dir) return fail(std::move(dir).error());
  // Appended after the full list was assigned above; any earlier and that assignment would drop
  // it. It thus comes after the builder's scripts.
  if (pending.attributes.zoom_hotkeys_enabled) pending.attributes.initialization_scripts.push_back(
      {scripts::zoom_hotkeys_script(), true});
  install_navigation_handler(manager, pending, std::move(builder.navigation_handler));
  install_new_window_handler(manager, pending);
  return pending;
}

}  // namespace corvel
