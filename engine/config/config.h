#pragma once
// The compiled-in application configuration. Only `WindowConfig` has a text form; the rest is
// written directly as values.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/config/csp.h"
#include "engine/config/header_config.h"
#include "engine/config/window_config.h"

namespace corvel {

// Files the asset scheme may serve from the file system.
struct AssetProtocolConfig {
  std::vector<std::string> scope;  // path patterns
  bool enable = false;
};

// How page scripts reach the engine: directly, or through an isolation frame served from `dir`.
struct PatternKind {
  enum class Kind { Brownfield, Isolation };
  Kind kind = Kind::Brownfield;
  std::filesystem::path dir;  // isolation only

  std::string_view name() const;  // "brownfield" or "isolation"
  bool operator==(const PatternKind&) const = default;
};

// A capability in force: the identifier of a compiled one, or a whole capability inline.
struct CapabilityEntry {
  std::variant<std::string, nlohmann::json> value;

  bool is_reference() const { return std::holds_alternative<std::string>(value); }
  bool operator==(const CapabilityEntry&) const = default;
};

struct SecurityConfig {
  std::optional<Csp> csp;
  std::optional<Csp> dev_csp;
  bool freeze_prototype = false;
  // Web content runs in the web engine's bubblewrap sandbox where it can start.
  bool sandbox = true;
  DisabledCspModificationKind dangerous_disable_asset_csp_modification;
  AssetProtocolConfig asset_protocol;
  PatternKind pattern;
  std::vector<CapabilityEntry> capabilities;  // empty: every compiled capability is in force
  std::optional<HeaderConfig> headers;
};

// Tray icon settings. Kept as data; no tray is ever created.
struct TrayIconConfig {
  std::optional<std::string> id;
  std::filesystem::path icon_path;
  bool icon_as_template = false;
  bool menu_on_left_click = true;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
};

// Overrides of the application directories: one path for all of them, or a path per kind.
struct AppDirectoryPaths {
  std::optional<std::filesystem::path> config;
  std::optional<std::filesystem::path> data;
  std::optional<std::filesystem::path> local_data;
  std::optional<std::filesystem::path> cache;
  std::optional<std::filesystem::path> log;
};

struct AppDirectoriesOverride {
  std::variant<std::filesystem::path, AppDirectoryPaths> value;
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayIconConfig> tray_icon;
  std::optional<AppDirectoriesOverride> app_directories_override;
  bool with_global_corvel = false;
  bool enable_gtk_app_id = false;  // register the GTK application under the identifier
  bool macos_private_api = false;  // no effect on Linux
};

// Build-tool settings; nothing here is read at run time.
struct BuildConfig {
  std::string frontend_dist;
  std::optional<std::string> dev_url;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
};

// Packaging data; not read at run time.
struct BundleConfig {
  std::vector<std::string> icon;
  // Shown by the About item of the default menu: its copyright line and its author.
  std::optional<std::string> copyright;
  std::optional<std::string> publisher;
};

struct Config {
  std::optional<std::string> schema;
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string identifier;  // reverse-domain form
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> plugins;
};

}  // namespace corvel
