#pragma once
// The context compiler as one pure step: file texts in, diagnostics, the generated C++ source
// and the JSON Schemas of the file kinds out. The command-line tool only reads and writes files.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/context/diagnostic.h"

namespace corvel::context {

struct SourceFile {
  std::string name;  // as diagnostics name it
  std::string text;
};

// Package information that does not come from the configuration file.
struct PackageSettings {
  std::string name;         // used when the configuration has no product name
  std::string version;      // used when the configuration has no version
  std::string authors;
  std::string description;
  std::string package;      // package name of the application code
};

struct CompilerInput {
  SourceFile config;
  std::vector<SourceFile> capabilities;
  std::vector<SourceFile> plugin_permissions;
  PackageSettings package;
  std::string name_space;
  std::string assets_function;
  std::optional<std::string> icon_function;
  // Before "engine/..." in the generated includes: "corvel/" for an installed engine
  // (<corvel/engine/...>), empty inside the engine's own tree ("engine/...").
  std::string include_prefix;
};

struct CompilerOutput {
  Diagnostics diagnostics;
  std::string source;  // empty when there are errors
};

CompilerOutput compile_context(const CompilerInput& input);

// The schemas of the three file kinds, with the permissions of the given plugin files (whose
// faults are reported in `diagnostics`).
struct Schemas {
  nlohmann::json config;
  nlohmann::json capability;
  nlohmann::json plugin_permissions;
};
Schemas context_schemas(const std::vector<SourceFile>& plugin_permissions, Diagnostics& diagnostics);

}  // namespace corvel::context
