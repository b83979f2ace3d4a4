/*
 * Gathers what the process was started with from procfs and the environment. The executable path
 * is resolved once into a stored result, either a path or an error text, which current_exe turns
 * into a value or an Io error on each call. from_process reads the arguments and variables afresh
 * and uses that path only to decide whether to warn.
 */
#include "engine/env.h"

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <variant>

#include "runtime/log.h"

namespace corvel {
namespace {

std::variant<std::filesystem::path, std::string> read_starting_binary() {
  std::error_code error;
  auto path = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return error.message();
  return path;
}

// Recorded by a static initialiser, so a later change of the executable file does not matter.
const std::variant<std::filesystem::path, std::string> kStartingBinary = read_starting_binary();

// Each argument ends with a NUL, so "app\0--x\0" gives two entries, with start moving from 0 to 4.
// An empty argument stays as an empty string, and a file that cannot be opened gives an empty
// list.
std::vector<std::string> read_args() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return args;
}

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Searching from position 0 makes rfind a prefix test: /tmp/.mount_x/app matches when the
// temporary directory is /tmp.
bool is_appimage_mount(const std::filesystem::path& exe) {
  std::string prefix = std::string(g_get_tmp_dir()) + "/.mount_";
  return exe.string().rfind(prefix, 0) == 0;
}

}  // namespace

EngineResult<std::filesystem::path> current_exe() {
  if (auto* path = std::get_if<std::filesystem::path>(&kStartingBinary)) return *path;
  return fail(Error::io(std::get<std::string>(kStartingBinary)));
}

Env Env::from_process() {
  Env env{read_args(), env_var("APPIMAGE"), env_var("APPDIR")};
  if (env.appimage || env.appdir) {
    auto exe = current_exe();
    if (!exe || !is_appimage_mount(*exe)) {
      log::warn("corvel_utils",
                "`APPDIR` or `APPIMAGE` environment variable found but this application was not detected as an "
                "AppImage; this might be a security issue.");
    }
  }
  return env;
}

}  // namespace corvel
