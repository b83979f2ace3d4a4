#include "tools/context/cpp_writer.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

namespace corvel::context {
namespace {

using nlohmann::json;

std::string cpp_double(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::string out = text;
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

std::string cpp(bool value) { return value ? "true" : "false"; }
std::string cpp(double value) { return cpp_double(value); }
std::string cpp(const std::string& value) { return "std::string(" + cpp_string(value) + ")"; }
std::string cpp(const std::filesystem::path& value) { return "std::filesystem::path(" + cpp_string(value.string()) + ")"; }
std::string cpp(uint8_t value) { return std::to_string(value); }
std::string cpp(uint32_t value) { return std::to_string(value) + "u"; }

std::string cpp(const WebviewUrl& url) {
  const char* kind = url.kind == WebviewUrl::Kind::External  ? "External"
                     : url.kind == WebviewUrl::Kind::AppPath ? "AppPath"
                                                             : "CustomProtocol";
  return std::string("corvel::WebviewUrl{corvel::WebviewUrl::Kind::") + kind + ", " + cpp_string(url.value) + "}";
}
std::string cpp(Theme theme) { return theme == Theme::Dark ? "corvel::Theme::Dark" : "corvel::Theme::Light"; }
std::string cpp(TitleBarStyle style) {
  return style == TitleBarStyle::Transparent ? "corvel::TitleBarStyle::Transparent"
         : style == TitleBarStyle::Overlay   ? "corvel::TitleBarStyle::Overlay"
                                             : "corvel::TitleBarStyle::Visible";
}
std::string cpp(ScrollBarStyle style) {
  return style == ScrollBarStyle::FluentOverlay ? "corvel::ScrollBarStyle::FluentOverlay"
                                                : "corvel::ScrollBarStyle::Default";
}
std::string cpp(BackgroundThrottlingPolicy policy) {
  return policy == BackgroundThrottlingPolicy::Disabled  ? "corvel::BackgroundThrottlingPolicy::Disabled"
         : policy == BackgroundThrottlingPolicy::Suspend ? "corvel::BackgroundThrottlingPolicy::Suspend"
                                                         : "corvel::BackgroundThrottlingPolicy::Throttle";
}
std::string cpp(const Color& color) {
  return "corvel::Color{" + cpp(color.r) + ", " + cpp(color.g) + ", " + cpp(color.b) + ", " + cpp(color.a) + "}";
}
std::string cpp(const LogicalPosition& position) {
  return "corvel::LogicalPosition{" + cpp(position.x) + ", " + cpp(position.y) + "}";
}
std::string cpp(const PreventOverflowConfig& config) {
  if (const auto* enable = std::get_if<PreventOverflowConfig::Enable>(&config.value)) {
    return "corvel::PreventOverflowConfig{corvel::PreventOverflowConfig::Enable{" + cpp(enable->enabled) + "}}";
  }
  const auto& margin = std::get<PreventOverflowMargin>(config.value);
  return "corvel::PreventOverflowConfig{corvel::PreventOverflowMargin{" + cpp(margin.width) + ", " +
         cpp(margin.height) + "}}";
}
std::string cpp(WindowEffect effect) {
  return "static_cast<corvel::WindowEffect>(" + std::to_string(static_cast<int>(effect)) + ")";
}
std::string cpp(WindowEffectState state) {
  return "static_cast<corvel::WindowEffectState>(" + std::to_string(static_cast<int>(state)) + ")";
}
std::string cpp(const std::array<uint8_t, 16>& bytes) {
  std::string out = "std::array<uint8_t, 16>{";
  for (size_t i = 0; i < bytes.size(); ++i) out += (i ? ", " : "") + std::to_string(bytes[i]);
  return out + "}";
}
template <class T>
std::string cpp(const std::optional<T>& value);
template <class T>
std::string cpp(const std::vector<T>& values) {
  std::string out = "{";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + cpp(values[i]);
  return out + "}";
}
std::string cpp(const WindowEffectsConfig& config) {
  return "corvel::WindowEffectsConfig{std::vector<corvel::WindowEffect>" + cpp(config.effects) + ", " +
         cpp(config.state) + ", " + cpp(config.radius) + ", " + cpp(config.color) + ", " + cpp(config.interactive) +
         "}";
}
template <class T>
std::string cpp(const std::optional<T>& value) {
  return value ? cpp(*value) : "std::nullopt";
}

struct WindowMember {
  const char* key;
  std::function<std::string(const WindowConfig&)> value;
  const char* member;
};

#define CORVEL_WINDOW(key, member) \
  { key, [](const WindowConfig& w) { return cpp(w.member); }, #member }

const std::vector<WindowMember>& window_members() {
  static const std::vector<WindowMember> members = {
      CORVEL_WINDOW("label", label),
      CORVEL_WINDOW("create", create),
      CORVEL_WINDOW("url", url),
      CORVEL_WINDOW("userAgent", user_agent),
      CORVEL_WINDOW("dragDropEnabled", drag_drop_enabled),
      CORVEL_WINDOW("center", center),
      CORVEL_WINDOW("x", x),
      CORVEL_WINDOW("y", y),
      CORVEL_WINDOW("width", width),
      CORVEL_WINDOW("height", height),
      CORVEL_WINDOW("minWidth", min_width),
      CORVEL_WINDOW("minHeight", min_height),
      CORVEL_WINDOW("maxWidth", max_width),
      CORVEL_WINDOW("maxHeight", max_height),
      CORVEL_WINDOW("preventOverflow", prevent_overflow),
      CORVEL_WINDOW("resizable", resizable),
      CORVEL_WINDOW("maximizable", maximizable),
      CORVEL_WINDOW("minimizable", minimizable),
      CORVEL_WINDOW("closable", closable),
      CORVEL_WINDOW("title", title),
      CORVEL_WINDOW("fullscreen", fullscreen),
      CORVEL_WINDOW("focus", focus),
      CORVEL_WINDOW("focusable", focusable),
      CORVEL_WINDOW("transparent", transparent),
      CORVEL_WINDOW("maximized", maximized),
      CORVEL_WINDOW("visible", visible),
      CORVEL_WINDOW("decorations", decorations),
      CORVEL_WINDOW("alwaysOnBottom", always_on_bottom),
      CORVEL_WINDOW("alwaysOnTop", always_on_top),
      CORVEL_WINDOW("visibleOnAllWorkspaces", visible_on_all_workspaces),
      CORVEL_WINDOW("contentProtected", content_protected),
      CORVEL_WINDOW("skipTaskbar", skip_taskbar),
      CORVEL_WINDOW("windowClassname", window_classname),
      CORVEL_WINDOW("noRedirectionBitmap", no_redirection_bitmap),
      CORVEL_WINDOW("theme", theme),
      CORVEL_WINDOW("titleBarStyle", title_bar_style),
      CORVEL_WINDOW("trafficLightPosition", traffic_light_position),
      CORVEL_WINDOW("hiddenTitle", hidden_title),
      CORVEL_WINDOW("acceptFirstMouse", accept_first_mouse),
      CORVEL_WINDOW("tabbingIdentifier", tabbing_identifier),
      CORVEL_WINDOW("additionalBrowserArgs", additional_browser_args),
      CORVEL_WINDOW("shadow", shadow),
      CORVEL_WINDOW("windowEffects", window_effects),
      CORVEL_WINDOW("incognito", incognito),
      CORVEL_WINDOW("parent", parent),
      CORVEL_WINDOW("proxyUrl", proxy_url),
      CORVEL_WINDOW("zoomHotkeysEnabled", zoom_hotkeys_enabled),
      CORVEL_WINDOW("browserExtensionsEnabled", browser_extensions_enabled),
      CORVEL_WINDOW("useHttpsScheme", use_https_scheme),
      CORVEL_WINDOW("devtools", devtools),
      CORVEL_WINDOW("backgroundColor", background_color),
      CORVEL_WINDOW("backgroundThrottling", background_throttling),
      CORVEL_WINDOW("javascriptDisabled", javascript_disabled),
      CORVEL_WINDOW("allowLinkPreview", allow_link_preview),
      CORVEL_WINDOW("disableInputAccessoryView", disable_input_accessory_view),
      CORVEL_WINDOW("dataDirectory", data_directory),
      CORVEL_WINDOW("dataStoreIdentifier", data_store_identifier),
      CORVEL_WINDOW("scrollBarStyle", scroll_bar_style),
      CORVEL_WINDOW("limitNavigationsToAppBoundDomains", limit_navigations_to_app_bound_domains),
      CORVEL_WINDOW("activityName", activity_name),
      CORVEL_WINDOW("createdByActivityName", created_by_activity_name),
      CORVEL_WINDOW("requestedBySceneIdentifier", requested_by_scene_identifier),
      CORVEL_WINDOW("generalAutofillEnabled", general_autofill_enabled),
  };
  return members;
}

#undef CORVEL_WINDOW

std::string cpp_csp(const Csp& csp) {
  if (const auto* text = std::get_if<std::string>(&csp.value)) return "corvel::Csp{" + cpp(*text) + "}";
  std::string out = "corvel::Csp{std::map<std::string, corvel::CspDirectiveSources>{";
  for (const auto& [directive, sources] : std::get<std::map<std::string, CspDirectiveSources>>(csp.value)) {
    out += "{" + cpp_string(directive) + ", corvel::CspDirectiveSources" + cpp(sources) + "}, ";
  }
  return out + "}}";
}

std::string cpp_header(const HeaderSource& source) {
  if (const auto* text = std::get_if<std::string>(&source.value)) return "corvel::HeaderSource{" + cpp(*text) + "}";
  if (const auto* list = std::get_if<std::vector<std::string>>(&source.value)) {
    return "corvel::HeaderSource{std::vector<std::string>" + cpp(*list) + "}";
  }
  std::string out = "corvel::HeaderSource{std::vector<std::pair<std::string, std::string>>{";
  for (const auto& [name, value] : std::get<std::vector<std::pair<std::string, std::string>>>(source.value)) {
    out += "{" + cpp_string(name) + ", " + cpp_string(value) + "}, ";
  }
  return out + "}}";
}

class Writer {
 public:
  void line(const std::string& text) { out_ << std::string(indent_ * 2, ' ') << text << "\n"; }
  void open(const std::string& text) {
    line(text);
    ++indent_;
  }
  void close(const std::string& text = "}") {
    --indent_;
    line(text);
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
  int indent_ = 0;
};

void write_security(Writer& w, const SecurityConfig& security) {
  const SecurityConfig defaults;
  const std::string at = "config.app.security.";
  if (security.csp) w.line(at + "csp = " + cpp_csp(*security.csp) + ";");
  if (security.dev_csp) w.line(at + "dev_csp = " + cpp_csp(*security.dev_csp) + ";");
  if (security.freeze_prototype) w.line(at + "freeze_prototype = true;");
  if (!security.sandbox) w.line(at + "sandbox = false;");
  const auto& disabled = security.dangerous_disable_asset_csp_modification.value;
  if (const auto* flag = std::get_if<bool>(&disabled)) {
    if (*flag) w.line(at + "dangerous_disable_asset_csp_modification.value = true;");
  } else {
    w.line(at + "dangerous_disable_asset_csp_modification.value = std::vector<std::string>" +
           cpp(std::get<std::vector<std::string>>(disabled)) + ";");
  }
  if (!security.asset_protocol.scope.empty()) {
    w.line(at + "asset_protocol.scope = " + cpp(security.asset_protocol.scope) + ";");
  }
  if (security.asset_protocol.enable) w.line(at + "asset_protocol.enable = true;");
  if (security.pattern.kind == PatternKind::Kind::Isolation) {
    w.line(at + "pattern = corvel::PatternKind{corvel::PatternKind::Kind::Isolation, " + cpp(security.pattern.dir) +
           "};");
  }
  for (const CapabilityEntry& entry : security.capabilities) {
    w.open("{");
    w.line("corvel::CapabilityEntry entry;");
    w.line("entry.value = " +
           (entry.is_reference() ? cpp(std::get<std::string>(entry.value)) : cpp_json(std::get<json>(entry.value))) +
           ";");
    w.line(at + "capabilities.push_back(std::move(entry));");
    w.close();
  }
  if (security.headers) {
    w.line(at + "headers.emplace();");
    const HeaderConfig& headers = *security.headers;
    const std::pair<const char*, const std::optional<HeaderSource>*> members[] = {
        {"access_control_allow_credentials", &headers.access_control_allow_credentials},
        {"access_control_allow_headers", &headers.access_control_allow_headers},
        {"access_control_allow_methods", &headers.access_control_allow_methods},
        {"access_control_expose_headers", &headers.access_control_expose_headers},
        {"access_control_max_age", &headers.access_control_max_age},
        {"cross_origin_embedder_policy", &headers.cross_origin_embedder_policy},
        {"cross_origin_opener_policy", &headers.cross_origin_opener_policy},
        {"cross_origin_resource_policy", &headers.cross_origin_resource_policy},
        {"permissions_policy", &headers.permissions_policy},
        {"service_worker_allowed", &headers.service_worker_allowed},
        {"timing_allow_origin", &headers.timing_allow_origin},
        {"x_content_type_options", &headers.x_content_type_options},
        {"corvel_custom_header", &headers.corvel_custom_header},
    };
    for (const auto& [name, source] : members) {
      if (*source) w.line(at + "headers->" + name + " = " + cpp_header(**source) + ";");
    }
  }
}

void write_app(Writer& w, const AppConfig& app) {
  for (const WindowConfig& window : app.windows) {
    w.open("{");
    w.line("corvel::WindowConfig window;");
    std::istringstream lines(cpp_window_assignments(window, "window"));
    for (std::string assignment; std::getline(lines, assignment);) w.line(assignment);
    w.line("config.app.windows.push_back(std::move(window));");
    w.close();
  }
  write_security(w, app.security);
  if (app.tray_icon) {
    const TrayIconConfig& tray = *app.tray_icon;
    w.line("config.app.tray_icon = corvel::TrayIconConfig{" + cpp(tray.id) + ", " + cpp(tray.icon_path) + ", " +
           cpp(tray.icon_as_template) + ", " + cpp(tray.menu_on_left_click) + ", " + cpp(tray.title) + ", " +
           cpp(tray.tooltip) + "};");
  }
  if (app.app_directories_override) {
    const auto& value = app.app_directories_override->value;
    if (const auto* one = std::get_if<std::filesystem::path>(&value)) {
      w.line("config.app.app_directories_override = corvel::AppDirectoriesOverride{" + cpp(*one) + "};");
    } else {
      const auto& paths = std::get<AppDirectoryPaths>(value);
      w.line("config.app.app_directories_override = corvel::AppDirectoriesOverride{corvel::AppDirectoryPaths{" +
             cpp(paths.config) + ", " + cpp(paths.data) + ", " + cpp(paths.local_data) + ", " + cpp(paths.cache) +
             ", " + cpp(paths.log) + "}};");
    }
  }
  if (app.with_global_corvel) w.line("config.app.with_global_corvel = true;");
  if (app.enable_gtk_app_id) w.line("config.app.enable_gtk_app_id = true;");
  if (app.macos_private_api) w.line("config.app.macos_private_api = true;");
}

void write_config(Writer& w, const Config& config) {
  w.open("corvel::Config config() {");
  w.line("corvel::Config config;");
  if (config.schema) w.line("config.schema = " + cpp(*config.schema) + ";");
  if (config.product_name) w.line("config.product_name = " + cpp(*config.product_name) + ";");
  if (config.main_binary_name) w.line("config.main_binary_name = " + cpp(*config.main_binary_name) + ";");
  if (config.version) w.line("config.version = " + cpp(*config.version) + ";");
  w.line("config.identifier = " + cpp(config.identifier) + ";");
  write_app(w, config.app);
  const BuildConfig& build = config.build;
  if (!build.frontend_dist.empty()) w.line("config.build.frontend_dist = " + cpp(build.frontend_dist) + ";");
  if (build.dev_url) w.line("config.build.dev_url = " + cpp(*build.dev_url) + ";");
  if (build.before_dev_command) w.line("config.build.before_dev_command = " + cpp(*build.before_dev_command) + ";");
  if (build.before_build_command) {
    w.line("config.build.before_build_command = " + cpp(*build.before_build_command) + ";");
  }
  if (build.before_bundle_command) {
    w.line("config.build.before_bundle_command = " + cpp(*build.before_bundle_command) + ";");
  }
  if (!config.bundle.icon.empty()) w.line("config.bundle.icon = " + cpp(config.bundle.icon) + ";");
  for (const auto& [plugin, settings] : config.plugins) {
    w.line("config.plugins[" + cpp_string(plugin) + "] = " + cpp_json(settings) + ";");
  }
  w.line("return config;");
  w.close();
}

void write_package_info(Writer& w, const PackageInfo& info) {
  w.open("corvel::PackageInfo package_info() {");
  const SemVer& v = info.version;
  w.line("corvel::SemVer version{" + std::to_string(v.major) + "u, " + std::to_string(v.minor) + "u, " +
         std::to_string(v.patch) + "u, std::vector<std::string>" + cpp(v.pre) + ", std::vector<std::string>" +
         cpp(v.build) + "};");
  w.line("return {" + cpp(info.name) + ", std::move(version), " + cpp(info.authors) + ", " + cpp(info.description) +
         ", " + cpp(info.crate_name) + "};");
  w.close();
}

// Scope values travel as JSON text, read back by the engine's own reader (they were checked here).
std::string cpp_acl_values(const std::vector<AclValue>& values) {
  nlohmann::json list = nlohmann::json::array();
  for (const AclValue& value : values) list.push_back(value.to_json());
  return "acl_values(" + cpp_string(list.dump()) + ")";
}

std::string cpp_set(const PermissionSet& set) {
  return "corvel::PermissionSet{" + cpp(set.identifier) + ", " + cpp(set.description) + ", std::vector<std::string>" +
         cpp(set.permissions) + "}";
}

void write_manifests(Writer& w, const std::map<std::string, Manifest>& plugins) {
  w.open("std::map<std::string, corvel::Manifest> manifests() {");
  w.line("std::map<std::string, corvel::Manifest> manifests = corvel::core_manifests();");
  for (const auto& [key, manifest] : plugins) {
    w.open("{");
    w.line("corvel::Manifest manifest;");
    if (manifest.default_permission) w.line("manifest.default_permission = " + cpp_set(*manifest.default_permission) + ";");
    for (const auto& [name, permission] : manifest.permissions) {
      w.open("{");
      w.line("corvel::Permission permission;");
      w.line("permission.identifier = " + cpp(permission.identifier) + ";");
      if (permission.description) w.line("permission.description = " + cpp(*permission.description) + ";");
      w.line("permission.commands_allow = " + cpp(permission.commands_allow) + ";");
      w.line("permission.commands_deny = " + cpp(permission.commands_deny) + ";");
      if (permission.scope_allow) w.line("permission.scope_allow = " + cpp_acl_values(*permission.scope_allow) + ";");
      if (permission.scope_deny) w.line("permission.scope_deny = " + cpp_acl_values(*permission.scope_deny) + ";");
      w.line("manifest.permissions.emplace(" + cpp_string(name) + ", std::move(permission));");
      w.close();
    }
    for (const auto& [name, set] : manifest.permission_sets) {
      w.line("manifest.permission_sets.emplace(" + cpp_string(name) + ", " + cpp_set(set) + ");");
    }
    w.line("manifests.emplace(" + cpp_string(key) + ", std::move(manifest));");
    w.close();
  }
  w.line("return manifests;");
  w.close();
}

void write_tables(Writer& w, const ResolvedTables& tables) {
  w.open("corvel::ResolvedTables access_tables() {");
  w.line("corvel::ResolvedTables tables;");
  // Each remote pattern is compiled once and shared by the entries that name it.
  std::map<std::string, std::string> patterns;
  for (const CommandTable* table : {&tables.allowed_commands, &tables.denied_commands}) {
    for (const auto& [command, entries] : *table) {
      for (const ResolvedCommand& entry : entries) {
        if (entry.context.is_local()) continue;
        const std::string& source = entry.context.remote_url()->source;
        if (!patterns.count(source)) {
          const std::string name = "remote_" + std::to_string(patterns.size());
          patterns.emplace(source, name);
          w.line("const auto " + name + " = remote_pattern(" + cpp_string(source) + ");");
        }
      }
    }
  }
  const std::pair<const char*, const CommandTable*> named[] = {{"allowed_commands", &tables.allowed_commands},
                                                               {"denied_commands", &tables.denied_commands}};
  for (const auto& [member, table] : named) {
    for (const auto& [command, entries] : *table) {
      w.open("tables." + std::string(member) + "[" + cpp_string(command) + "] = {");
      for (const ResolvedCommand& entry : entries) {
        const std::string context = entry.context.is_local()
                                        ? "corvel::ExecutionContext::local()"
                                        : "corvel::ExecutionContext::remote(" +
                                              patterns.at(entry.context.remote_url()->source) + ")";
        const std::string scope_id =
            entry.scope_id ? "std::optional<uint64_t>(" + std::to_string(*entry.scope_id) + "u)" : "std::nullopt";
        w.line("corvel::ResolvedCommand{" + context + ", std::vector<std::string>" + cpp(entry.windows) +
               ", std::vector<std::string>" + cpp(entry.webviews) + ", " + scope_id + "},");
      }
      w.close("};");
    }
  }
  for (const auto& [id, scope] : tables.command_scopes) {
    w.line("tables.command_scopes[" + std::to_string(id) + "u] = corvel::ResolvedScope{" + cpp_acl_values(scope.allow) +
           ", " + cpp_acl_values(scope.deny) + "};");
  }
  w.line("return tables;");
  w.close();
}

// "a::b::f" -> ("a::b", "f").
std::pair<std::string, std::string> split_qualified(const std::string& name) {
  const size_t at = name.rfind("::");
  if (at == std::string::npos) return {"", name};
  return {name.substr(0, at), name.substr(at + 2)};
}

void declare(Writer& w, const std::string& qualified, const std::string& result) {
  auto [space, name] = split_qualified(qualified);
  if (space.empty()) return w.line(result + " " + name + "();");
  w.line("namespace " + space + " { " + result + " " + name + "(); }");
}

}  // namespace

std::string cpp_string(std::string_view text) {
  // Octal escapes have at most three digits, so no escape runs into the next character.
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string cpp_json(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "nlohmann::json(nullptr)";
    case json::value_t::boolean: return std::string("nlohmann::json(") + (value.get<bool>() ? "true" : "false") + ")";
    case json::value_t::number_integer: {
      // The lowest value has no literal of its own: its magnitude does not fit the type.
      const int64_t number = value.get<int64_t>();
      if (number == INT64_MIN) return "nlohmann::json(int64_t{INT64_MIN})";
      return "nlohmann::json(int64_t{" + std::to_string(number) + "})";
    }
    case json::value_t::number_unsigned:
      return "nlohmann::json(uint64_t{" + std::to_string(value.get<uint64_t>()) + "u})";
    case json::value_t::number_float: return "nlohmann::json(" + cpp_double(value.get<double>()) + ")";
    case json::value_t::string: return "nlohmann::json(std::string(" + cpp_string(value.get<std::string>()) + "))";
    case json::value_t::array: {
      std::string out = "nlohmann::json::array({";
      for (const json& item : value) out += cpp_json(item) + ", ";
      return out + "})";
    }
    case json::value_t::object: {
      std::string out = "nlohmann::json::object({";
      for (const auto& [key, item] : value.items()) out += "{" + cpp_string(key) + ", " + cpp_json(item) + "}, ";
      return out + "})";
    }
    default: return "nlohmann::json()";
  }
}

std::string cpp_window_assignments(const WindowConfig& window, const std::string& variable) {
  const WindowConfig defaults;
  std::string out;
  for (const WindowMember& member : window_members()) {
    const std::string value = member.value(window);
    if (value != member.value(defaults)) out += variable + "." + member.member + " = " + value + ";\n";
  }
  return out;
}

std::vector<std::string> cpp_window_keys() {
  std::vector<std::string> keys;
  for (const WindowMember& member : window_members()) keys.emplace_back(member.key);
  return keys;
}

std::string write_context_source(const GeneratedContext& context) {
  Writer w;
  w.line("// Generated by corvel-context from:");
  for (const std::string& source : context.sources) w.line("//   " + source);
  w.line("// Do not edit; change the files above instead.");
  w.line("#include <array>");
  w.line("#include <cstdint>");
  w.line("#include <filesystem>");
  w.line("#include <map>");
  w.line("#include <memory>");
  w.line("#include <optional>");
  w.line("#include <stdexcept>");
  w.line("#include <string>");
  w.line("#include <utility>");
  w.line("#include <vector>");
  w.line("");
  for (const char* header : {"engine/config/context.h", "engine/config/embedded_assets.h", "engine/ipc/core_manifests.h"}) {
    if (context.include_prefix.empty()) {
      w.line("#include \"" + std::string(header) + "\"");
    } else {
      w.line("#include <" + context.include_prefix + header + ">");
    }
  }
  w.line("");
  declare(w, context.assets_function, "const corvel::EmbeddedAssets&");
  if (context.icon_function) declare(w, *context.icon_function, "corvel::Image");
  w.line("");
  w.line("namespace " + context.name_space + " {");
  w.line("namespace {");
  w.line("");
  w.line("// The compiler parsed every pattern already; a failure here is a broken build.");
  w.open("[[maybe_unused]] std::shared_ptr<const corvel::RemoteUrlPattern> remote_pattern(const char* source) {");
  w.line("auto pattern = corvel::RemoteUrlPattern::parse(source);");
  w.line("if (!pattern) throw std::runtime_error(pattern.error().to_string());");
  w.line("return *pattern;");
  w.close();
  w.line("");
  w.open("[[maybe_unused]] std::vector<corvel::AclValue> acl_values(const char* json) {");
  w.line("std::vector<corvel::AclValue> values;");
  w.line("for (const auto& item : nlohmann::json::parse(json)) values.push_back(corvel::AclValue::from_json(item).value());");
  w.line("return values;");
  w.close();
  w.line("");
  w.line("}  // namespace");
  w.line("");
  write_config(w, context.config);
  w.line("");
  write_package_info(w, context.package_info);
  w.line("");
  write_manifests(w, context.plugin_manifests);
  w.line("");
  write_tables(w, context.tables);
  w.line("");
  w.open("corvel::Context make_context() {");
  w.line("corvel::Context context{");
  w.line("    .config = config(),");
  w.line("    .assets = std::shared_ptr<const corvel::Assets>(std::shared_ptr<void>(), &" + context.assets_function +
         "()),");
  w.line("    .default_window_icon = " + (context.icon_function ? *context.icon_function + "()" : "std::nullopt") + ",");
  w.line("    .app_icon = std::nullopt,");
  w.line("    .package_info = package_info(),");
  w.line("    .pattern = {},");
  w.line("    .runtime_authority = corvel::RuntimeAuthority(manifests(), access_tables()),");
  w.line("    .global_script_sources = std::nullopt,");
  w.line("};");
  w.line("context.pattern = context.config.app.security.pattern;");
  w.line("return context;");
  w.close();
  w.line("");
  w.line("}  // namespace " + context.name_space);
  return w.str();
}

}  // namespace corvel::context
