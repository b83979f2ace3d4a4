// The product's Debian package, made by CPack: its control data, lintian's verdict (pedantic, no
// tag at all), Debian's hardening in its program, the same bytes from a second packaging run, apt's
// view of installing it here, and the packaged program starting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::run_command;
using corvel_test::TempDir;
namespace fs = std::filesystem;
namespace x11 = corvel_test::x11;

// The control field's value, from dpkg-deb --field.
std::string field(const std::string& deb, const std::string& name) {
  auto value = run_command("dpkg-deb --field '" + deb + "' " + name);
  return value.output.substr(0, value.output.find_last_not_of('\n') + 1);
}

TEST(DebPackage, IsWellFormedInstallableAndItsProgramStarts) {
  TempDir out;
  auto packed = run_command("cpack --config '" CORVEL_BINARY_DIR "/CPackConfig.cmake' -G DEB -B '" + out.str() + "'");
  ASSERT_EQ(packed.status, 0) << packed.output;
  auto arch = run_command("dpkg --print-architecture");
  const std::string deb =
      (out.path() / ("nuvel-auth_" NUVEL_VERSION "_" + arch.output.substr(0, arch.output.find('\n')) + ".deb"))
          .string();
  ASSERT_TRUE(fs::exists(deb)) << packed.output;

  auto info = run_command("dpkg-deb --info '" + deb + "'");
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(field(deb, "Package"), "nuvel-auth");
  EXPECT_EQ(field(deb, "Version"), NUVEL_VERSION);
  // Worked out by dpkg-shlibdeps from the binary.
  const std::string depends = field(deb, "Depends");
  for (const char* library : {"libwebkit2gtk-4.1-0", "libgtk-3-0", "libsoup-3.0-0", "libc6"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }

  // Sanitizer builds are built without Debian's flags and never shipped: lintian's errors only.
  const bool sanitized = std::string(CORVEL_CXX_FLAGS).find("-fsanitize") != std::string::npos;
  auto lintian = sanitized ? run_command("lintian --fail-on error '" + deb + "'")
                           : run_command("lintian --pedantic --display-info --fail-on error,warning,info,pedantic '" +
                                         deb + "'");
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  // Every tag line starts with its kind: error, warning, info, pedantic, experimental, overridden.
  for (const char* kind : {"E: ", "W: ", "I: ", "P: ", "X: ", "O: "}) {
    if (sanitized && std::string(kind) != "E: ") continue;
    EXPECT_EQ(("\n" + lintian.output).find(std::string("\n") + kind), std::string::npos) << lintian.output;
  }

  // Packing again gives the same bytes: every file carries the release's date.
  TempDir again;
  auto repacked = run_command("cpack --config '" CORVEL_BINARY_DIR "/CPackConfig.cmake' -G DEB -B '" + again.str() + "'");
  ASSERT_EQ(repacked.status, 0) << repacked.output;
  auto same = run_command("cmp '" + deb + "' '" + (again.path() / fs::path(deb).filename()).string() + "'");
  EXPECT_EQ(same.status, 0) << same.output;

  // apt resolves every dependency on this Debian 12 machine (a simulation: nothing is installed).
  auto apt = run_command("apt-get install --simulate --no-install-recommends '" + deb + "'");
  EXPECT_EQ(apt.status, 0) << apt.output;
  EXPECT_NE(apt.output.find("Inst nuvel-auth"), std::string::npos) << apt.output;

  TempDir root, data_home;
  auto extracted = run_command("dpkg-deb -x '" + deb + "' '" + root.str() + "'");
  ASSERT_EQ(extracted.status, 0) << extracted.output;
  EXPECT_TRUE(fs::exists(root.path() / "usr/share/applications" / (NUVEL_IDENTIFIER ".desktop")));
  EXPECT_TRUE(fs::exists(root.path() / "usr/share/doc/nuvel-auth/copyright"));
  const std::string program = (root.path() / "usr/bin/nuvel-auth").string();
  // Linked with full RELRO and immediate binding, as a position-independent executable, with
  // fortified libc calls and without the compilers' notes.
  auto dynamic = run_command("readelf -d '" + program + "'");
  if (!sanitized) {
    EXPECT_NE(dynamic.output.find("BIND_NOW"), std::string::npos) << dynamic.output;
    EXPECT_NE(dynamic.output.find("PIE"), std::string::npos) << dynamic.output;
  }
  auto sections = run_command("readelf -S -W '" + program + "'");
  EXPECT_EQ(sections.output.find(".comment"), std::string::npos) << sections.output;
  auto symbols = run_command("readelf --dyn-syms -W '" + program + "'");
  if (!sanitized) {
    EXPECT_NE(symbols.output.find("_chk@"), std::string::npos) << "no fortified call";
  }
  // The manual page, readable by man.
  const fs::path manual = root.path() / "usr/share/man/man1/nuvel-auth.1.gz";
  ASSERT_TRUE(fs::exists(manual));
  auto page = run_command("LC_ALL=C MANWIDTH=80 man --warnings -l '" + manual.string() + "' 2>&1 | col -b");
  EXPECT_EQ(page.status, 0) << page.output;
  for (const char* text : {"nuvel-auth - sign in to your Nuvel account", "FILES", NUVEL_IDENTIFIER, "ENVIRONMENT",
                           "XDG_DATA_HOME", "LANGUAGE", "CORVEL_WEBVIEW_AUTOMATION"}) {
    EXPECT_NE(page.output.find(text), std::string::npos) << text << " in\n" << page.output;
  }
  EXPECT_EQ(page.output.find("warning"), std::string::npos) << page.output;
  corvel_test::AppProcess app((root.path() / "usr/bin/nuvel-auth").string(), {{"XDG_DATA_HOME", data_home.str()}});
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  x11::request_close(window.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

}  // namespace
