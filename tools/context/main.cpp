// Build-time tool: compiles an application's configuration and capability files into the C++ of
// its compiled-in context, and writes the JSON Schemas of those file kinds.
//
//   corvel-context --config <file> [--config-name <name>] [--capability <file>]...
//                  [--plugin-permissions <file>]... --namespace <ns> --assets <function>
//                  [--icon <function>] [--package-name <text>] [--package-version <text>]
//                  [--authors <text>] [--description <text>] [--package <text>]
//                  [--headers installed|tree] --output <file.cpp> [--schemas <dir>]
//
// Diagnostics go to standard error as "file:line:column: error: `key`: message". Any error fails
// the run and leaves no output, so the build stops.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/context/compiler.h"

namespace fs = std::filesystem;
using corvel::context::SourceFile;

namespace {

bool read_file(const std::string& path, const std::string& name, SourceFile& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << name << ": error: cannot read the file\n";
    return false;
  }
  out = {name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
  return true;
}

// Written whole under a temporary name, so a build never sees half a file.
bool write_file(const fs::path& path, const std::string& content) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) {
      std::cerr << path.string() << ": error: cannot write the file\n";
      return false;
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    std::cerr << path.string() << ": error: cannot write the file: " << error.message() << "\n";
    return false;
  }
  return true;
}

void usage() {
  std::cerr << "usage: corvel-context --config <file> [--config-name <name>] [--capability <file>]... "
               "[--plugin-permissions <file>]... --namespace <ns> --assets <function> [--icon <function>] "
               "[--package-name <text>] [--package-version <text>] [--authors <text>] [--description <text>] "
               "[--package <text>] [--headers installed|tree] --output <file.cpp> [--schemas <dir>]\n";
}

int run(int argc, char** argv) {
  std::map<std::string, std::string> single;
  std::vector<std::string> capabilities;
  std::vector<std::string> plugin_permissions;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option.rfind("--", 0) != 0 || i + 1 == argc) {
      usage();
      return 2;
    }
    const std::string value = argv[++i];
    if (option == "--capability") {
      capabilities.push_back(value);
    } else if (option == "--plugin-permissions") {
      plugin_permissions.push_back(value);
    } else {
      single[option] = value;
    }
  }
  for (const char* required : {"--config", "--namespace", "--assets", "--output"}) {
    if (!single.count(required)) {
      usage();
      return 2;
    }
  }

  corvel::context::CompilerInput input;
  const std::string config_name = single.count("--config-name") ? single["--config-name"] : single["--config"];
  if (!read_file(single["--config"], config_name, input.config)) return 1;
  for (const std::string& path : capabilities) {
    if (!read_file(path, path, input.capabilities.emplace_back())) return 1;
  }
  for (const std::string& path : plugin_permissions) {
    if (!read_file(path, path, input.plugin_permissions.emplace_back())) return 1;
  }
  input.name_space = single["--namespace"];
  input.assets_function = single["--assets"];
  if (single.count("--icon")) input.icon_function = single["--icon"];
  // The engine's headers as an installed engine has them (<corvel/engine/...>), or as its own
  // tree does ("engine/...").
  const std::string headers = single.count("--headers") ? single["--headers"] : "installed";
  if (headers != "installed" && headers != "tree") {
    usage();
    return 2;
  }
  input.include_prefix = headers == "installed" ? "corvel/" : "";
  input.package = {single["--package-name"], single["--package-version"], single["--authors"],
                   single["--description"], single["--package"]};

  const fs::path output = single["--output"];
  const auto result = corvel::context::compile_context(input);
  for (const auto& diagnostic : result.diagnostics.all()) std::cerr << diagnostic.to_string() << "\n";
  if (result.diagnostics.has_errors()) {
    std::error_code ignored;
    fs::remove(output, ignored);
    return 1;
  }
  if (!write_file(output, result.source)) return 1;

  if (single.count("--schemas")) {
    corvel::context::Diagnostics diagnostics;
    const auto schemas = corvel::context::context_schemas(input.plugin_permissions, diagnostics);
    const fs::path dir = single["--schemas"];
    std::error_code error;
    fs::create_directories(dir, error);
    if (!write_file(dir / "config.schema.json", schemas.config.dump(2) + "\n") ||
        !write_file(dir / "capability.schema.json", schemas.capability.dump(2) + "\n") ||
        !write_file(dir / "plugin-permissions.schema.json", schemas.plugin_permissions.dump(2) + "\n")) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    // A fault of the compiler itself; the build still stops.
    std::cerr << "corvel-context: internal error: " << error.what() << "\n";
    return 1;
  }
}
