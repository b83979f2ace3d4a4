// The smallest engine application: one window showing the address given as the only argument,
// no assets, an empty access list. The benchmarks compare its stripped size with the bare
// WebKitGTK program's.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/config/context.h"
#include "engine/config/embedded_assets.h"
#include "engine/config/window_config.h"
#include "engine/start.h"

namespace {

std::string address;

corvel::Context make_context() {
  static const corvel::EmbeddedAssets no_assets{{}};
  corvel::WindowConfig window;
  window.label = "main";
  window.title = "Minimal";
  auto url = corvel::webview_url_from_string(address);
  if (!url) throw std::runtime_error(url.error().to_string());
  window.url = std::move(*url);
  corvel::Config config;
  config.product_name = "Minimal";
  config.version = "0.1.0";
  config.identifier = "org.example.minimal";
  config.app.windows.push_back(std::move(window));
  return corvel::Context{
      .config = std::move(config),
      .assets = std::shared_ptr<const corvel::Assets>(std::shared_ptr<void>(), &no_assets),
      .default_window_icon = std::nullopt,
      .app_icon = std::nullopt,
      .package_info = {"Minimal", corvel::SemVer{0, 1, 0}, "", "", "minimal"},
      .pattern = {},
      .runtime_authority = corvel::RuntimeAuthority({}, corvel::ResolvedTables{}),
      .global_script_sources = std::nullopt,
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  address = argv[1];
  corvel::Builder builder;
  corvel::start(std::move(builder), make_context);
}
