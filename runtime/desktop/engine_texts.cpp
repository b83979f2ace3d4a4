#include "runtime/desktop/engine_texts.h"

#include <dlfcn.h>
#include <glib.h>
#include <libintl.h>
#include <link.h>

#include <cstdarg>
#include <filesystem>
#include <system_error>

// A program with the engine linked into it defines this (corvel_engine_texts() generates it);
// the shared library never sees a definition and keeps its own domain.
extern "C" __attribute__((weak)) const char corvel_engine_text_domain_name[];

namespace corvel {
namespace {

namespace fs = std::filesystem;

fs::path canonical_or_empty(const fs::path& path) {
  std::error_code error;
  fs::path out = fs::canonical(path, error);
  return error ? fs::path() : out;
}

// The shared library the engine's code was loaded from, or none when it is in the program itself
// (whose link map has no name).
fs::path engine_library() {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(reinterpret_cast<const void*>(&bind_engine_texts), &info, reinterpret_cast<void**>(&map),
               RTLD_DL_LINKMAP) ||
      !map || !map->l_name || !*map->l_name)
    return {};
  return canonical_or_empty(map->l_name);
}

// Installed, a library is in <prefix>/<libdir> and a program in <prefix>/bin, their catalogues in
// <prefix>/share/locale. A build tree keeps them in share/locale at its top, beside the library and
// the programs built there (this tree's programs are one level down).
fs::path locale_dir() {
  const fs::path library = engine_library();
  const fs::path file = library.empty() ? canonical_or_empty("/proc/self/exe") : library;
  const fs::path dir = file.parent_path();
  std::error_code error;
  if (fs::is_directory(dir / "share" / "locale", error)) return dir / "share" / "locale";
  return dir / (library.empty() ? CORVEL_BINDIR_TO_LOCALEDIR : CORVEL_LIBDIR_TO_LOCALEDIR);
}

}  // namespace

const char* engine_text_domain() {
  return corvel_engine_text_domain_name && *corvel_engine_text_domain_name ? corvel_engine_text_domain_name : "corvel";
}

void bind_engine_texts() {
  const fs::path dir = locale_dir().lexically_normal();
  bindtextdomain(engine_text_domain(), dir.c_str());
  bind_textdomain_codeset(engine_text_domain(), "UTF-8");
}

const char* engine_text(const char* english) { return g_dgettext(engine_text_domain(), english); }

std::string engine_text_format(const char* english, ...) {
  va_list arguments;
  va_start(arguments, english);
  gchar* text = g_strdup_vprintf(engine_text(english), arguments);
  va_end(arguments);
  std::string out = text;
  g_free(text);
  return out;
}

}  // namespace corvel
