/*
 * Compiles the configuration, capability files and plugin permission files into the text of a C++
 * source, and builds the JSON schemas for the same three kinds of file. Plugin files are read
 * first, because the catalogue made from them decides which permission names the other two may
 * use. Each step adds to one Diagnostics and goes on where it can, so a single run reports
 * problems from several files. Source text is written only when no step has reported an error.
 */
#include "tools/context/compiler.h"

#include <set>

#include "engine/config/package_info.h"
#include "engine/ipc/core_manifests.h"
#include "engine/manager/label.h"
#include "tools/context/access_resolution.h"
#include "tools/context/capability_file.h"
#include "tools/context/config_file.h"
#include "tools/context/cpp_writer.h"
#include "tools/context/permission_catalogue.h"
#include "tools/context/plugin_permissions_file.h"

namespace corvel::context {
namespace {

// Parses and checks one file; nothing when it has errors (they are reported).
std::optional<JsonDocument> checked_document(const SourceFile& file, const Shape& shape, Diagnostics& diagnostics) {
  auto parsed = parse_json_document(file.text);
  if (auto* error = std::get_if<JsonSyntaxError>(&parsed)) {
    diagnostics.error(file.name, error->place, "", "invalid JSON: " + error->message);
    return std::nullopt;
  }
  JsonDocument document = std::move(std::get<JsonDocument>(parsed));
  // Marks the end of the earlier diagnostics, so that the decision below rests on this file's
  // errors and not on those of files read before it.
  const size_t before = diagnostics.all().size();
  // Duplicate keys do not end the check: the shape is still compared, and both kinds of error come
  // out in one run.
  for (const JsonSyntaxError& duplicate : document.duplicates) {
    diagnostics.error(file.name, duplicate.place, duplicate.key,
                      "duplicate key `" + duplicate.key + "`; each key may be given once");
  }
  check_shape(document.root, shape, file.name, "", diagnostics);
  if (diagnostics.has_errors_since(before)) return std::nullopt;
  return document;
}

// Names within one plugin file are unique, and every set names known permissions.
void check_plugin_names(const SourceFile& file, const JsonNode& root, Diagnostics& diagnostics) {
  // One set serves the default entry, the permissions and the sets, because all are addressed as
  // `<plugin>:<name>`. A permission `read` and a set `read` therefore clash, and the set, read
  // second, is the one reported.
  std::set<std::string> names;
  if (root.find("default")) names.insert("default");
  for (const char* list : {"permissions", "sets"}) {
    const JsonNode* items = root.find(list);
    if (!items) continue;
    for (size_t i = 0; i < items->items.size(); ++i) {
      // Used without a null check: the shape check in checked_document has to come before this.
      const JsonNode* identifier = items->items[i].find("identifier");
      const std::string name = identifier->scalar.get<std::string>();
      if (!names.insert(name).second) {
        diagnostics.error(file.name, identifier->place, item_key(list, i) + ".identifier",
                          "duplicate permission name `" + name + "` in this plugin");
      }
    }
  }
}

// Holds the plugin files that passed their checks. The documents are kept for check_plugin_sets,
// which needs places for its errors; the SourceFile pointers refer to the caller's vector, which
// has to outlive this struct.
struct PluginFiles {
  std::map<std::string, Manifest> manifests;
  std::vector<std::pair<const SourceFile*, JsonDocument>> documents;
};

PluginFiles read_plugin_files(const std::vector<SourceFile>& files, Diagnostics& diagnostics) {
  PluginFiles out;
  const auto core = core_manifests();
  const ShapeRef shape = plugin_permissions_shape();
  for (const SourceFile& file : files) {
    auto document = checked_document(file, *shape, diagnostics);
    if (!document) continue;
    const size_t before = diagnostics.all().size();
    check_plugin_names(file, document->root, diagnostics);
    PluginPermissions plugin = read_plugin_permissions(document->root);
    // A plugin `x` clashes with a core key `x`, a core key `core:x` or an earlier accepted plugin
    // `x`.
    if (core.count(plugin.plugin) || core.count("core:" + plugin.plugin) || out.manifests.count(plugin.plugin)) {
      diagnostics.error(file.name, plugin.plugin_place, "plugin",
                        "the plugin name `" + plugin.plugin + "` is already taken by another permission catalogue");
    }
    // A file with errors is left out of both members, so its permissions do not enter the
    // catalogue and its name stays free for a later file.
    if (diagnostics.has_errors_since(before)) continue;
    out.manifests.emplace(plugin.plugin, std::move(plugin.manifest));
    out.documents.emplace_back(&file, std::move(*document));
  }
  return out;
}

// Every set of a plugin file expands to known permissions, without circles.
void check_plugin_sets(const PluginFiles& plugins, const PermissionCatalogue& catalogue, Diagnostics& diagnostics) {
  for (const auto& entry : plugins.documents) {
    // Named members, not a structured binding: clang 14 cannot capture bindings in a lambda.
    const auto* file = entry.first;
    const auto& document = entry.second;
    const std::string plugin = document.root.find("plugin")->scalar.get<std::string>();
    // Expands the name for the sake of its problem text and drops the commands. This needs the
    // finished catalogue, so it cannot be done while the plugin files are being read.
    auto check = [&](const JsonNode& node, const std::string& name, const std::string& key) {
      std::string problem;
      if (!catalogue.expand(plugin + ":" + name, problem)) diagnostics.error(file->name, node.place, key, problem);
    };
    if (const JsonNode* defaults = document.root.find("default")) check(*defaults, "default", "default");
    if (const JsonNode* sets = document.root.find("sets")) {
      for (size_t i = 0; i < sets->items.size(); ++i) {
        check(sets->items[i], sets->items[i].find("identifier")->scalar.get<std::string>(), item_key("sets", i));
      }
    }
  }
}

std::map<std::string, Manifest> all_manifests(const PluginFiles& plugins) {
  auto manifests = core_manifests();
  // emplace would keep the core manifest if a key were present twice; read_plugin_files has
  // already refused such plugins.
  for (const auto& [key, manifest] : plugins.manifests) manifests.emplace(key, manifest);
  return manifests;
}

// Labels are valid and name one window each.
void check_window_labels(const SourceFile& file, const JsonNode& root, Diagnostics& diagnostics) {
  const JsonNode* app = root.find("app");
  const JsonNode* windows = app ? app->find("windows") : nullptr;
  if (!windows) return;
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < windows->items.size(); ++i) {
    const JsonNode& window = windows->items[i];
    const JsonNode* label = window.find("label");
    // A window without a label takes the default one, so two unlabelled windows clash: the second
    // is reported as app.windows[1].label, already used by app.windows[0]. The error then points
    // at the window, as there is no label to point at.
    const std::string value = label ? label->scalar.get<std::string>() : default_window_label();
    const Place place = label ? label->place : window.place;
    const std::string key = item_key("app.windows", i) + ".label";
    if (!is_label_valid(value) || value.empty()) {
      diagnostics.error(file.name, place, key,
                        "invalid window label \"" + value + "\": labels hold letters, digits and -, /, :, _");
    }
    auto [at, fresh] = seen.emplace(value, i);
    if (!fresh) {
      diagnostics.error(file.name, place, key,
                        "window label \"" + value + "\" is already used by app.windows[" + std::to_string(at->second) +
                            "]");
    }
  }
}

// Name and version from the configuration win over those of the package settings. A version that
// does not parse leaves info.version at its default, and the error reported here keeps
// compile_context from writing it out.
PackageInfo package_info(const Config& config, const PackageSettings& settings, Diagnostics& diagnostics,
                         const std::string& file) {
  PackageInfo info;
  info.name = config.product_name.value_or(settings.name);
  const std::string version_text = config.version.value_or(settings.version);
  auto version = SemVer::parse(version_text);
  if (!version) {
    // The place is left empty because the text may come from the package settings instead of the
    // configuration file.
    diagnostics.error(file, {}, "version", "the package version is not a semantic version: " + version.error().to_string());
  } else {
    info.version = *version;
  }
  info.authors = settings.authors;
  info.description = settings.description;
  info.crate_name = settings.package;
  return info;
}

}  // namespace

CompilerOutput compile_context(const CompilerInput& input) {
  CompilerOutput out;
  Diagnostics& diagnostics = out.diagnostics;
  PluginFiles plugins = read_plugin_files(input.plugin_permissions, diagnostics);
  const PermissionCatalogue catalogue(all_manifests(plugins));
  check_plugin_sets(plugins, catalogue, diagnostics);

  auto config_document = checked_document(input.config, *config_shape(catalogue), diagnostics);
  std::optional<ConfigFile> config;
  if (config_document) {
    const size_t before = diagnostics.all().size();
    check_window_labels(input.config, config_document->root, diagnostics);
    // Label errors leave `config` unset, just as a failed document does, so nothing later works
    // with ambiguous windows.
    if (!diagnostics.has_errors_since(before)) config = read_config(config_document->root, input.config.name);
  }

  AccessInput access;
  access.catalogue = &catalogue;
  access.config_file = input.config.name;
  const ShapeRef capability = capability_shape(catalogue);
  // Runs even when the configuration failed, so that shape errors in capability files are reported
  // in the same run.
  for (const SourceFile& file : input.capabilities) {
    auto document = checked_document(file, *capability, diagnostics);
    if (document) access.capabilities.push_back(read_capability(document->root, file.name, ""));
  }
  // Access resolution needs the window labels and the list of capabilities in force, and both come
  // from the configuration.
  if (!config) return out;
  for (const WindowConfig& window : config->config.app.windows) access.window_labels.push_back(window.label);
  // Inline capabilities go last, so when one repeats the identifier of a capability file, the
  // inline one is reported as the duplicate.
  for (const Capability& inline_capability : config->inline_capabilities) access.capabilities.push_back(inline_capability);
  access.listed = !config->config.app.security.capabilities.empty();
  access.references = config->capability_references;
  ResolvedTables tables = resolve_access_tables(access, diagnostics);
  PackageInfo package = package_info(config->config, input.package, diagnostics, input.config.name);
  // The single gate before output: an error from any earlier step, in any file, ends here with
  // `source` untouched. Warnings, such as a capability that grants nothing, do not stop the
  // output.
  if (diagnostics.has_errors()) return out;

  GeneratedContext generated;
  generated.name_space = input.name_space;
  generated.config = config->config;
  generated.package_info = std::move(package);
  // Just the plugins' manifests, without the core ones that all_manifests adds for the catalogue.
  generated.plugin_manifests = plugins.manifests;
  generated.tables = std::move(tables);
  generated.assets_function = input.assets_function;
  generated.icon_function = input.icon_function;
  generated.include_prefix = input.include_prefix;
  // Lists every input file, including capability files whose capability is not in force.
  generated.sources.push_back(input.config.name);
  for (const SourceFile& file : input.capabilities) generated.sources.push_back(file.name);
  for (const SourceFile& file : input.plugin_permissions) generated.sources.push_back(file.name);
  out.source = write_context_source(generated);
  return out;
}

// Plugin files with errors are reported and left out, and schemas are still returned for the rest,
// so the caller has to look at the diagnostics. Sets are not expanded here, so a set that fails to
// expand is not reported.
Schemas context_schemas(const std::vector<SourceFile>& plugin_permissions, Diagnostics& diagnostics) {
  PluginFiles plugins = read_plugin_files(plugin_permissions, diagnostics);
  const PermissionCatalogue catalogue(all_manifests(plugins));
  return {schema_of(*config_shape(catalogue), "Application configuration"),
          schema_of(*capability_shape(catalogue), "Capability"),
          schema_of(*plugin_permissions_shape(), "Plugin permissions")};
}

}  // namespace corvel::context
