#pragma once
// The window options record: configured windows, and the JSON object page scripts send to create
// windows and webviews. Every key is kept, including those only other systems apply.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "runtime/types.h"

namespace corvel {

// The page a webview loads.
struct WebviewUrl {
  enum class Kind {
    External,        // absolute http or https URL
    AppPath,         // path relative to the embedded assets, kept as given
    CustomProtocol,  // absolute URL with any other scheme
  };
  Kind kind = Kind::AppPath;
  std::string value = "index.html";

  bool operator==(const WebviewUrl&) const = default;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottlingPolicy { Disabled, Suspend, Throttle };

// Free space, in physical pixels, kept at the monitor's edges.
struct PreventOverflowMargin {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PreventOverflowMargin&) const = default;
};

struct PreventOverflowConfig {
  struct Enable {
    bool enabled = false;
    bool operator==(const Enable&) const = default;
  };
  using Margin = PreventOverflowMargin;
  std::variant<Enable, Margin> value;

  bool operator==(const PreventOverflowConfig&) const = default;
};

// Four 8-bit channels: red, green, blue, alpha.
using Color = Rgba;

enum class WindowEffect {
  AppearanceBased,
  Light,
  Dark,
  MediumLight,
  UltraDark,
  Titlebar,
  Selection,
  Menu,
  Popover,
  Sidebar,
  HeaderView,
  Sheet,
  WindowBackground,
  HudWindow,
  FullScreenUI,
  Tooltip,
  ContentBackground,
  UnderWindowBackground,
  UnderPageBackground,
  LiquidGlassRegular,
  LiquidGlassClear,
  Mica,
  MicaDark,
  MicaLight,
  Tabbed,
  TabbedDark,
  TabbedLight,
  Blur,
  Acrylic,
};

enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

struct WindowEffectsConfig {
  std::vector<WindowEffect> effects;
  std::optional<WindowEffectState> state;
  std::optional<double> radius;
  std::optional<Color> color;
  bool interactive = false;

  bool operator==(const WindowEffectsConfig&) const = default;
};

std::string default_title();         // "Corvel App"
std::string default_window_label();  // "main"

struct WindowConfig {
  std::string label = default_window_label();
  bool create = true;
  WebviewUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflowConfig> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = default_title();
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffectsConfig> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;  // an absolute URL, as given
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottlingPolicy> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<std::array<uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  bool operator==(const WindowConfig&) const = default;
};

// Reads the JSON object form. Failures are `Json` errors carrying the reader's text.
EngineResult<WindowConfig> window_config_from_json(const nlohmann::json& value);
// Reads the object from its JSON text, member by member as written: a key given twice is a
// duplicate ("duplicate field `title`"), and the first fault in the text is the one reported.
EngineResult<WindowConfig> window_config_from_text(std::string_view text);

// Every accepted key form, aliases directly before their key; and the canonical (camel-case)
// key of a form, or nothing for a form that is not accepted.
const std::vector<std::string_view>& window_config_key_forms();
std::optional<std::string_view> window_config_canonical_key(std::string_view form);
// The JSON Schema of the object form, built from the same key table the reader uses.
nlohmann::json window_config_schema();

// Readers of the individual value types, shared with the window and webview commands.
EngineResult<WebviewUrl> webview_url_from_json(const nlohmann::json& value);
// Classifies a text: an absolute URL is External (http, https) or CustomProtocol and keeps its
// serialisation; a text with no scheme is an AppPath, kept as given. A text that starts with a
// scheme but is no URL ("http://a b/", "https://host:99999/") is `InvalidWebviewUrl`.
EngineResult<WebviewUrl> webview_url_from_string(const std::string& text);
EngineResult<Theme> theme_from_json(const nlohmann::json& value);
nlohmann::json theme_to_json(Theme theme);
EngineResult<TitleBarStyle> title_bar_style_from_json(const nlohmann::json& value);
EngineResult<ScrollBarStyle> scroll_bar_style_from_json(const nlohmann::json& value);
EngineResult<BackgroundThrottlingPolicy> background_throttling_policy_from_json(const nlohmann::json& value);
EngineResult<PreventOverflowConfig> prevent_overflow_config_from_json(const nlohmann::json& value);
EngineResult<LogicalPosition> logical_position_from_json(const nlohmann::json& value);
EngineResult<Color> color_from_json(const nlohmann::json& value);
EngineResult<WindowEffect> window_effect_from_json(const nlohmann::json& value);
EngineResult<WindowEffectState> window_effect_state_from_json(const nlohmann::json& value);
EngineResult<WindowEffectsConfig> window_effects_config_from_json(const nlohmann::json& value);
EngineResult<std::array<uint8_t, 16>> data_store_identifier_from_json(const nlohmann::json& value);

}  // namespace corvel
