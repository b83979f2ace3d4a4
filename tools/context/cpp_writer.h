#pragma once
// Writes the compiled-in context as C++: the configuration, the package information, the
// manifests of the application's own plugins and the resolved access tables, as plain values.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/config.h"
#include "engine/config/package_info.h"
#include "engine/ipc/authority.h"

namespace corvel::context {

struct GeneratedContext {
  std::string name_space;  // e.g. "nuvel"; the functions below are defined in it
  Config config;
  PackageInfo package_info;
  std::map<std::string, Manifest> plugin_manifests;  // besides the core ones
  ResolvedTables tables;
  std::string assets_function;                 // qualified, e.g. "nuvel::embedded_assets"
  std::optional<std::string> icon_function;    // qualified; returns corvel::Image
  std::vector<std::string> sources;            // input files, named in the header comment
  std::string include_prefix;                  // before "engine/..." in the includes, e.g. "corvel/"
};

// A C++ source defining, in the namespace: `corvel::Config config()`, `corvel::PackageInfo
// package_info()`, `std::map<std::string, corvel::Manifest> manifests()`, `corvel::ResolvedTables
// access_tables()` and `corvel::Context make_context()`.
std::string write_context_source(const GeneratedContext& context);

// The pieces, exposed for tests of the writer.
std::string cpp_string(std::string_view text);
std::string cpp_json(const nlohmann::json& value);
// Assignments to `variable` for every member that differs from a default window, one per line.
std::string cpp_window_assignments(const WindowConfig& window, const std::string& variable);
// The canonical keys the window writer covers, in its order.
std::vector<std::string> cpp_window_keys();

}  // namespace corvel::context
