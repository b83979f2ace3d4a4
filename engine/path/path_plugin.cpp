/*
 * Offers path operations to pages as commands. A handler reads its arguments from the call, passes
 * the work to lexical_path or to the PathResolver, and turns an absent result into a specific
 * error. resolve_directory depends on the resolver that the plugin's setup puts into managed
 * state, and resolve reads the process's working directory; the other commands compute on the
 * given text alone.
 */
#include "engine/path/path_plugin.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/command/command_set.h"
#include "engine/path/lexical_path.h"
#include "engine/path/path_resolver.h"
#include "engine/scripts/scripts.h"

namespace corvel {

namespace {

// The first element that is not a string fails the whole list. An empty array is accepted: join
// then answers "." and resolve the working directory.
json_read::Read<std::vector<std::string>> read_strings(const nlohmann::json& value) {
  if (!value.is_array()) return fail(json_read::invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  for (const auto& element : value) {
    auto text = json_read::read_string(element);
    if (!text) return fail(std::move(text).error());
    out.push_back(std::move(text).value());
  }
  return out;
}

EngineResult<std::string> current_dir() {
  std::string buffer(4096, '\0');
  // getcwd sets ERANGE when the buffer is too small, so the size doubles, from 4096 to 8192 and
  // on, until the path fits. Other errors end the loop, for example when the directory has been
  // removed.
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return fail(Error(Error::Kind::CurrentDir, {std::strerror(errno)}));
    buffer.resize(buffer.size() * 2);
  }
  // Going through c_str ends the text at its terminator; the buffer itself is padded with zero
  // bytes to its full size.
  return std::string(buffer.c_str());
}

// Directory texts go to the page as JSON strings; invalid UTF-8 in them is replaced.
std::string text(const std::filesystem::path& path) { return json_read::printable(path.string()); }

CommandResult resolve_directory(const CommandCall& call) {
  CORVEL_TRY(BaseDirectory directory, call.arg<BaseDirectory>("directory", read_base_directory));
  CORVEL_TRY(auto path, call.optional_arg<std::string>("path"));
  auto resolver = call.app().try_state<PathResolver>();
  if (!resolver) return fail(Error(Error::Kind::UnknownPath));
  CORVEL_TRY(auto resolved, resolver->resolve(directory, path));
  return text(resolved);
}

CommandResult resolve(const CommandCall& call) {
  CORVEL_TRY(auto paths, call.arg<std::vector<std::string>>("paths", read_strings));
  CORVEL_TRY(std::string cwd, current_dir());
  // The namespace has to be spelled out, because the handlers here carry the same names as the
  // functions they call.
  return lexical_path::resolve(cwd, paths);
}

CommandResult normalize(const CommandCall& call) {
  CORVEL_TRY(std::string path, call.arg<std::string>("path"));
  return lexical_path::normalize(path);
}

CommandResult join(const CommandCall& call) {
  CORVEL_TRY(auto paths, call.arg<std::vector<std::string>>("paths", read_strings));
  return lexical_path::join(paths);
}

CommandResult dirname(const CommandCall& call) {
  CORVEL_TRY(std::string path, call.arg<std::string>("path"));
  auto parent = lexical_path::dirname(path);
  // An empty parent still counts as an answer: "a" returns "", while "/" and "" fail.
  if (!parent) return fail(Error(Error::Kind::NoParent));
  return *parent;
}

CommandResult extname(const CommandCall& call) {
  CORVEL_TRY(std::string path, call.arg<std::string>("path"));
  auto extension = lexical_path::extname(path);
  // A name that ends in a dot succeeds with an empty string; one without a dot, or with only a
  // leading one, fails.
  if (!extension) return fail(Error(Error::Kind::NoExtension));
  return *extension;
}

CommandResult basename(const CommandCall& call) {
  CORVEL_TRY(std::string path, call.arg<std::string>("path"));
  CORVEL_TRY(auto ext, call.optional_arg<std::string>("ext"));
  auto name = lexical_path::basename(path, ext);
  // Fails for paths such as "/" or "a/..", which do not end in a name. An extension equal to the
  // whole name leaves "", and that is returned as a success.
  if (!name) return fail(Error(Error::Kind::NoBasename));
  return *name;
}

CommandResult is_absolute(const CommandCall& call) {
  CORVEL_TRY(std::string path, call.arg<std::string>("path"));
  return lexical_path::is_absolute(path);
}

// The quoted names are the interface to the page's scripts, so a handler can be renamed freely but
// its command name cannot.
constexpr Command kCommands[] = {
    {"resolve_directory", Runs::at_once, resolve_directory},
    {"resolve", Runs::at_once, resolve},
    {"normalize", Runs::at_once, normalize},
    {"join", Runs::at_once, join},
    {"dirname", Runs::at_once, dirname},
    {"extname", Runs::at_once, extname},
    {"basename", Runs::at_once, basename},
    {"is_absolute", Runs::at_once, is_absolute},
};
}  // namespace

std::unique_ptr<Plugin> path_plugin() {
  return command_set("path", kCommands)
      .js_init_script(scripts::path_plugin_script())
      .setup([](const AppHandle& app, const PluginApi&) -> PluginResult {
        // resolve_directory looks the resolver up in this state and answers UnknownPath when it is
        // not there.
        app.manage(PathResolver(app));
        return {};
      })
      .build();
}

}  // namespace corvel
