/*
 * Describes what an application configuration may contain, and turns a checked configuration tree
 * into a `Config`. The two halves mirror each other: `config_shape` builds nested shapes with
 * extra checks attached, and `read_config` walks the same keys through `read_app` and
 * `read_security`. The readers take types and required keys for granted and dereference without
 * tests of their own, so a tree must pass the shape first, and a change to a key has to be made in
 * both halves. Capabilities are also collected beside the `Config`, apart from the entries stored
 * in it.
 */
#include "tools/context/config_file.h"

#include "engine/config/package_info.h"
#include "engine/config/window_config.h"

namespace corvel::context {
namespace {

using nlohmann::json;

// A check returns the message to report, or nullopt when the value is acceptable. The value must
// already be known to be text, because `get<std::string>` throws on other JSON types.
std::optional<std::string> version_problem(const json& value) {
  auto version = SemVer::parse(value.get<std::string>());
  if (!version) return "not a semantic version: " + version.error().to_string();
  return std::nullopt;
}

// Reverse-domain form: two or more dot-separated labels of letters, digits and "-".
std::optional<std::string> identifier_problem(const json& value) {
  const std::string text = value.get<std::string>();
  // Built before the scan because each rejection below returns this same message.
  const std::string problem = "expected a reverse-domain identifier such as \"com.example.app\", found \"" + text + "\"";
  size_t labels = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    // The last label has no dot after it and runs to the end of the text. With a trailing dot, as
    // in "com.example.", `start` equals the length, `substr` yields an empty label and the text is
    // refused.
    const std::string label = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (label.empty() || label.front() == '-' || label.back() == '-') return problem;
    for (char c : label) {
      // The ranges are spelled out so that the result does not depend on the locale; bytes of
      // non-ASCII letters fail here.
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return problem;
    }
    ++labels;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // "com.example.app" has dots at 3 and 11 and gives three labels; "app" gives one and is refused
  // although its characters are fine.
  if (labels < 2) return problem;
  return std::nullopt;
}

// Ties two fields together, which the fields' own shapes cannot express: `options.dir` is optional
// in general but needed once `use` is "isolation". `read_security` relies on this when it follows
// `options` and `dir` without null tests. `at("use")` throws when the key is missing, so `use` has
// to stay required in the shape.
std::optional<std::string> pattern_problem(const json& value) {
  if (value.at("use") == "isolation" && !(value.contains("options") && value.at("options").contains("dir"))) {
    return "the isolation pattern needs `options.dir`, the directory of the isolation frame";
  }
  return std::nullopt;
}

// Pairs each accepted header name with the `HeaderConfig` member that holds it. `security_shape`
// and `read_security` both iterate this table, so one new row makes a header both accepted and
// read. The list in `write_security` in cpp_writer.cpp is separate and needs the same addition, or
// the header will not reach the generated source.
const std::vector<std::pair<const char*, std::optional<HeaderSource> HeaderConfig::*>>& header_members() {
  static const std::vector<std::pair<const char*, std::optional<HeaderSource> HeaderConfig::*>> members = {
      {"Access-Control-Allow-Credentials", &HeaderConfig::access_control_allow_credentials},
      {"Access-Control-Allow-Headers", &HeaderConfig::access_control_allow_headers},
      {"Access-Control-Allow-Methods", &HeaderConfig::access_control_allow_methods},
      {"Access-Control-Expose-Headers", &HeaderConfig::access_control_expose_headers},
      {"Access-Control-Max-Age", &HeaderConfig::access_control_max_age},
      {"Cross-Origin-Embedder-Policy", &HeaderConfig::cross_origin_embedder_policy},
      {"Cross-Origin-Opener-Policy", &HeaderConfig::cross_origin_opener_policy},
      {"Cross-Origin-Resource-Policy", &HeaderConfig::cross_origin_resource_policy},
      {"Permissions-Policy", &HeaderConfig::permissions_policy},
      {"Service-Worker-Allowed", &HeaderConfig::service_worker_allowed},
      {"Timing-Allow-Origin", &HeaderConfig::timing_allow_origin},
      {"X-Content-Type-Options", &HeaderConfig::x_content_type_options},
      {"Corvel-Custom-Header", &HeaderConfig::corvel_custom_header},
  };
  return members;
}

// The two alternatives match the two branches of `read_csp`: one text for the whole policy, or a
// map whose values are a text or a list of texts.
ShapeRef csp_shape(std::string description) {
  return one_of({text("The whole policy text."),
                 map(one_of({text(), array(text())}), "Directive name to its sources.")},
                std::move(description));
}

ShapeRef security_shape(const PermissionCatalogue& catalogue) {
  std::vector<Field> headers;
  for (const auto& [name, member] : header_members()) {
    // The three forms correspond to the three returns of `read_header`; a form added here needs a
    // branch there.
    headers.push_back({name, one_of({text(), array(text()), map(text())})});
  }
  const ShapeRef pattern = object({{"use", names({"brownfield", "isolation"}), true},
                                   {"options", object({{"dir", text("Directory of the isolation frame.")}})}},
                                  "How page scripts reach the engine.");
  // The shared shape is const, so the check is attached to a copy, which is then wrapped in a new
  // shared pointer below.
  Shape checked_pattern = *pattern;
  checked_pattern.check = pattern_problem;
  return object({
      {"csp", csp_shape("Content security policy of the embedded pages.")},
      {"devCsp", csp_shape("Content security policy of development builds.")},
      {"freezePrototype", boolean("Freeze Object.prototype before page scripts run.")},
      {"sandbox", boolean("Run web content in the web engine's bubblewrap sandbox where it can start (default true).")},
      {"dangerousDisableAssetCspModification",
       one_of({boolean(), array(text())}, "true, or the directives the engine leaves untouched.")},
      {"assetProtocol", object({{"scope", array(text("A path pattern."))}, {"enable", boolean()}})},
      {"pattern", std::make_shared<const Shape>(std::move(checked_pattern))},
      {"capabilities", array(one_of({text("Identifier of a capability file."), capability_shape(catalogue)}),
                             "Capabilities in force; empty means every capability file.")},
      {"headers", object(std::move(headers), "Extra response headers of the asset scheme.")},
  });
}

ShapeRef app_shape(const PermissionCatalogue& catalogue) {
  // One shape serves both the single-directory form and the five per-kind keys of
  // `appDirectoriesOverride`.
  const ShapeRef path = text("A directory.");
  return object({
      {"windows", array(window_options(), "Windows created at start-up (unless `create` is false).")},
      {"security", security_shape(catalogue)},
      {"trayIcon",
       object({{"id", text()},
               {"iconPath", text(), true},
               {"iconAsTemplate", boolean()},
               {"menuOnLeftClick", boolean()},
               {"title", text()},
               {"tooltip", text()}},
              "Tray icon settings (kept as data; no tray is created).")},
      {"appDirectoriesOverride",
       one_of({path, object({{"config", path}, {"data", path}, {"localData", path}, {"cache", path}, {"log", path}})},
              "One directory for all application directories, or one per kind.")},
      {"withGlobalCorvel", boolean()},
      {"enableGTKAppId", boolean("Register the GTK application under the identifier.")},
      {"macOSPrivateApi", boolean("No effect on Linux.")},
  });
}

// Follows the keys one level at a time and gives null as soon as a step is missing or is not an
// object. For {"bundle", "icon"} without a bundle section, the first `find` gives null and the
// second pass returns before using it.
const JsonNode* find_path(const JsonNode& node, std::initializer_list<const char*> keys) {
  const JsonNode* at = &node;
  for (const char* key : keys) {
    if (!at || !at->is_object()) return nullptr;
    at = at->find(key);
  }
  return at;
}

// Lets callers pass the result of `find` directly: a missing key becomes nullopt, while a text
// that is present is kept even if it has no characters.
std::optional<std::string> optional_text(const JsonNode* node) {
  if (!node) return std::nullopt;
  return node->scalar.get<std::string>();
}

// A missing node and an empty array both give an empty list, so callers cannot tell them apart.
// The conversion throws if an item is not text.
std::vector<std::string> text_list(const JsonNode* node) {
  return node ? node->to_json().get<std::vector<std::string>>() : std::vector<std::string>{};
}

Csp read_csp(const JsonNode& node) {
  if (node.is_string()) return Csp{node.scalar.get<std::string>()};
  // A map keeps the directives sorted by name, so the generated source does not depend on their
  // order in the file.
  std::map<std::string, CspDirectiveSources> directives;
  for (const JsonMember& member : node.members) {
    const JsonNode& sources = *member.value;
    // A text lists its sources separated by spaces.
    if (sources.is_string()) {
      CspDirectiveSources split;
      std::string word;
      // The appended space ends the last word, which would otherwise never be stored. "'self'
      // data:" gives the two sources "'self'" and "data:"; the second of the two adjacent spaces
      // finds `word` empty and adds nothing.
      for (char c : sources.scalar.get<std::string>() + " ") {
        if (c == ' ' || c == '\t') {
          if (!word.empty()) split.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
      directives[member.key] = split;
    } else {
      directives[member.key] = text_list(&sources);
    }
  }
  return Csp{directives};
}

HeaderSource read_header(const JsonNode& node) {
  if (node.is_string()) return {node.scalar.get<std::string>()};
  if (node.is_array()) return {text_list(&node)};
  // A vector of pairs rather than a map, so the entries keep the order of the node's members.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const JsonMember& member : node.members) entries.emplace_back(member.key, member.value->scalar.get<std::string>());
  return {entries};
}

// Writes straight into `out.config.app.security`, assigning most fields only when their key is
// present so that the `SecurityConfig` defaults survive. `file` is needed only for capabilities
// written in place.
void read_security(const JsonNode& node, const std::string& file, ConfigFile& out) {
  SecurityConfig& security = out.config.app.security;
  if (const JsonNode* csp = node.find("csp")) security.csp = read_csp(*csp);
  if (const JsonNode* csp = node.find("devCsp")) security.dev_csp = read_csp(*csp);
  if (const JsonNode* freeze = node.find("freezePrototype")) security.freeze_prototype = freeze->scalar.get<bool>();
  if (const JsonNode* sandbox = node.find("sandbox")) security.sandbox = sandbox->scalar.get<bool>();
  if (const JsonNode* disabled = node.find("dangerousDisableAssetCspModification")) {
    // The shape admits a boolean or a list of texts here, so whatever is not a boolean is read as
    // a list.
    if (disabled->kind == JsonNode::Kind::Boolean) {
      security.dangerous_disable_asset_csp_modification.value = disabled->scalar.get<bool>();
    } else {
      security.dangerous_disable_asset_csp_modification.value = text_list(disabled);
    }
  }
  if (const JsonNode* assets = node.find("assetProtocol")) {
    // `scope` may be absent: `text_list` accepts null and gives an empty list.
    security.asset_protocol.scope = text_list(assets->find("scope"));
    if (const JsonNode* enable = assets->find("enable")) security.asset_protocol.enable = enable->scalar.get<bool>();
  }
  if (const JsonNode* pattern = node.find("pattern")) {
    // "brownfield" needs no branch, since it leaves `security.pattern` at its default. `use` is a
    // required key, so its node exists.
    if (pattern->find("use")->scalar == "isolation") {
      security.pattern.kind = PatternKind::Kind::Isolation;
      security.pattern.dir = pattern->find("options")->find("dir")->scalar.get<std::string>();
    }
  }
  if (const JsonNode* capabilities = node.find("capabilities")) {
    // Combined with the index by `item_key` to give each entry its own position for diagnostics.
    const std::string key = "app.security.capabilities";
    for (size_t i = 0; i < capabilities->items.size(); ++i) {
      const JsonNode& item = capabilities->items[i];
      // Each item is recorded twice. The entry in `security.capabilities` keeps the written form
      // and order for the generated configuration, while `out` receives either the identifier with
      // its place or the parsed capability.
      CapabilityEntry entry;
      if (item.is_string()) {
        entry.value = item.scalar.get<std::string>();
        out.capability_references.push_back({item.scalar.get<std::string>(), item.place, item_key(key, i)});
      } else {
        entry.value = item.to_json();
        out.inline_capabilities.push_back(read_capability(item, file, item_key(key, i)));
      }
      security.capabilities.push_back(std::move(entry));
    }
  }
  if (const JsonNode* headers = node.find("headers")) {
    HeaderConfig config;
    for (const auto& [name, member] : header_members()) {
      if (const JsonNode* value = headers->find(name)) config.*member = read_header(*value);
    }
    // Set even when no header was named, so an empty `headers` object still differs from an absent
    // one: `write_security` then emits `headers.emplace()`.
    security.headers = config;
  }
}

void read_app(const JsonNode& node, const std::string& file, ConfigFile& out) {
  AppConfig& app = out.config.app;
  if (const JsonNode* windows = node.find("windows")) {
    // The result is dereferenced directly, so `window_options()` has to be at least as strict as
    // `window_config_from_json`.
    for (const JsonNode& item : windows->items) app.windows.push_back(*window_config_from_json(item.to_json()));
  }
  if (const JsonNode* security = node.find("security")) read_security(*security, file, out);
  if (const JsonNode* tray = node.find("trayIcon")) {
    TrayIconConfig config;
    config.id = optional_text(tray->find("id"));
    // `iconPath` is the one required key of the tray section, hence no null test; the flags below
    // keep the `TrayIconConfig` defaults when absent.
    config.icon_path = tray->find("iconPath")->scalar.get<std::string>();
    if (const JsonNode* flag = tray->find("iconAsTemplate")) config.icon_as_template = flag->scalar.get<bool>();
    if (const JsonNode* flag = tray->find("menuOnLeftClick")) config.menu_on_left_click = flag->scalar.get<bool>();
    config.title = optional_text(tray->find("title"));
    config.tooltip = optional_text(tray->find("tooltip"));
    app.tray_icon = config;
  }
  if (const JsonNode* dirs = node.find("appDirectoriesOverride")) {
    if (dirs->is_string()) {
      app.app_directories_override = AppDirectoriesOverride{std::filesystem::path(dirs->scalar.get<std::string>())};
    } else {
      AppDirectoryPaths paths;
      // Turns a missing key into an unset path, so each directory kind can be overridden on its
      // own. The explicit return type is needed because the two returns have different types.
      auto path = [&](const char* key) -> std::optional<std::filesystem::path> {
        auto value = optional_text(dirs->find(key));
        if (!value) return std::nullopt;
        return std::filesystem::path(*value);
      };
      paths.config = path("config");
      paths.data = path("data");
      paths.local_data = path("localData");
      paths.cache = path("cache");
      paths.log = path("log");
      app.app_directories_override = AppDirectoriesOverride{paths};
    }
  }
  if (const JsonNode* flag = node.find("withGlobalCorvel")) app.with_global_corvel = flag->scalar.get<bool>();
  if (const JsonNode* flag = node.find("enableGTKAppId")) app.enable_gtk_app_id = flag->scalar.get<bool>();
  if (const JsonNode* flag = node.find("macOSPrivateApi")) app.macos_private_api = flag->scalar.get<bool>();
}

}  // namespace

// At the top level only `identifier` is required, and `read_config` depends on that. Its text
// pattern and `identifier_problem` describe the same label rules and should change together,
// except that the pattern also admits the "@NAME@" form, which the check refuses because of the
// "@".
ShapeRef config_shape(const PermissionCatalogue& catalogue) {
  return object(
      {
          {"$schema", text("Address of this file's JSON Schema, for editors.")},
          {"productName", text("The product's name.")},
          {"mainBinaryName", text("Name of the main executable.")},
          {"version", text("Semantic version, e.g. \"0.1.0\".", version_problem)},
          {"identifier",
           text("Reverse-domain identifier, e.g. \"com.example.app\"; names the data directories.", identifier_problem,
                // "@NAME@" is a build setting the build substitutes.
                "^(?:@[A-Za-z0-9_]+@|[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
                "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+)$"),
           true},
          {"app", app_shape(catalogue)},
          {"build",
           object({{"frontendDist", text()},
                   {"devUrl", text()},
                   {"beforeDevCommand", text()},
                   {"beforeBuildCommand", text()},
                   {"beforeBundleCommand", text()}},
                  "Build-tool settings; not read at run time.")},
          {"bundle", object({{"icon", array(text("An icon file."))}}, "Packaging data; not read at run time.")},
          {"plugins", map(any(), "Settings per plugin name.")},
      },
      "Configuration of an engine application.");
}

ConfigFile read_config(const JsonNode& node, const std::string& file) {
  ConfigFile out;
  Config& config = out.config;
  config.schema = optional_text(node.find("$schema"));
  config.product_name = optional_text(node.find("productName"));
  config.main_binary_name = optional_text(node.find("mainBinaryName"));
  config.version = optional_text(node.find("version"));
  // Dereferenced without a test because the shape requires this key.
  config.identifier = node.find("identifier")->scalar.get<std::string>();
  if (const JsonNode* app = node.find("app")) read_app(*app, file, out);
  if (const JsonNode* build = find_path(node, {"build"})) {
    // `frontend_dist` is a plain string, unlike the optional fields after it, so a missing key
    // needs a fallback value.
    config.build.frontend_dist = optional_text(build->find("frontendDist")).value_or("");
    config.build.dev_url = optional_text(build->find("devUrl"));
    config.build.before_dev_command = optional_text(build->find("beforeDevCommand"));
    config.build.before_build_command = optional_text(build->find("beforeBuildCommand"));
    config.build.before_bundle_command = optional_text(build->find("beforeBundleCommand"));
  }
  // Covers both a missing `bundle` section and a section without `icon`: either way `find_path`
  // gives null and the list is empty.
  config.bundle.icon = text_list(find_path(node, {"bundle", "icon"}));
  if (const JsonNode* plugins = node.find("plugins")) {
    // Plugin settings may be any JSON, so they are stored unread under the plugin's name.
    for (const JsonMember& member : plugins->members) config.plugins[member.key] = member.value->to_json();
  }
  return out;
}

}  // namespace corvel::context
