/*
 * Assembles the corvel::Context handed to the engine from compile-time macros and constants.
 * make_context() takes its configuration from config(), which adds the single window built by
 * main_window(), and its version data from package_info(). A malformed address or version throws
 * std::runtime_error, so no partly filled context is returned.
 */
#include "app/context.h"

#include <glib.h>

#include <stdexcept>

#include "app/icon.h"
#include "engine/config/embedded_assets.h"
#include "engine/ipc/core_manifests.h"

namespace nuvel {

const corvel::EmbeddedAssets& embedded_assets();

namespace {

constexpr const char* kProductName = "Nuvel Auth";
constexpr const char* kVersion = NUVEL_VERSION;

corvel::WindowConfig main_window() {
  // Accepts a well-formed absolute URI of whatever scheme; the http or https requirement is
  // enforced in trusted_origins(). The message is joined by literal concatenation, so the macro
  // must be a string literal.
  if (!g_uri_is_valid(NUVEL_REMOTE_URL, G_URI_FLAGS_NONE, nullptr)) {
    throw std::runtime_error("the configured sign-in address is not a URL: " NUVEL_REMOTE_URL);
  }
  corvel::WindowConfig window;
  window.label = "main";
  window.title = kProductName;
  window.url = corvel::webview_url_from_string(NUVEL_REMOTE_URL);
  window.width = 480;
  window.height = 820;
  window.min_width = 380;
  window.min_height = 560;
  return window;
}

corvel::Config config() {
  corvel::Config config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = NUVEL_IDENTIFIER;
  config.app.windows.push_back(main_window());
  config.build.frontend_dist = "../dist";
  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};
  return config;
}

corvel::PackageInfo package_info() {
  auto version = corvel::SemVer::parse(kVersion);
  if (!version) throw std::runtime_error(version.error().to_string());
  return {kProductName, *version, "you", "Nuvel Auth Desktop", "app"};
}

}  // namespace

corvel::Context make_context() {
  // The assets pointer uses shared_ptr's aliasing constructor with an empty owner: it points at
  // the object embedded_assets() returns but never deletes it, so that object must outlive the
  // context.
  corvel::Context context{
      .config = config(),
      .assets = std::shared_ptr<const corvel::Assets>(std::shared_ptr<void>(), &embedded_assets()),
      .default_window_icon = nuvel_default_icon(),
      .app_icon = std::nullopt,
      .package_info = package_info(),
      .pattern = {},
      // No capability applies to any window: every plugin command is refused.
      .runtime_authority = corvel::RuntimeAuthority(corvel::core_manifests(), corvel::ResolvedTables{}),
      .global_script_sources = std::nullopt,
  };
  return context;
}

}  // namespace nuvel
