#include "runtime/desktop/engine_texts.h"

#include <glib.h>
#include <libintl.h>

#include <filesystem>
#include <system_error>

namespace corvel {
namespace {

constexpr const char* kDomain = "corvel";

}  // namespace

void bind_engine_texts() {
  // An installed program's catalogues are in <prefix>/share/locale, its binary in <prefix>/bin;
  // a build tree keeps them in <build>/share/locale beside <build>/<dir>/<program>.
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const std::string dir = (exe.parent_path().parent_path() / "share" / "locale").string();
  bindtextdomain(kDomain, dir.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* engine_text(const char* english) { return g_dgettext(kDomain, english); }

}  // namespace corvel
