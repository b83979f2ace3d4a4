// The product installed into a temporary prefix: its desktop entry and metainfo pass the
// desktop's validators, its icons have every size, and the entry names the binary, the icon and
// the window class the running product really has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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

// Runs `cmake --install` once for the suite and lets the tests look at the files it left.
// SetUpTestSuite fills a prefix held by a static pointer, and the path helpers build the desktop
// and metainfo names from this identifier, so a file installed under another name counts as
// missing. desktop_entry() and png_size() read just enough of their formats for the checks. The
// last test goes further: it starts the installed binary and compares its live window with the
// desktop entry.
const std::string kIdentifier = NUVEL_IDENTIFIER;

// A file that cannot be opened yields an empty string, which png_size() turns into {0, 0}.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktop_entry(const fs::path& path) {
  std::map<std::string, std::string> keys;
  std::ifstream file(path);
  std::string line, group;
  while (std::getline(file, line)) {
    if (line.starts_with("[")) group = line;
    // The split is at the first `=`, so a line `Exec=a --x=y` gives the key `Exec` and the value
    // `a --x=y`. Keys of other groups are dropped by the check below, and a repeated key keeps its
    // last value.
    auto equals = line.find('=');
    if (group == "[Desktop Entry]" && equals != std::string::npos)
      keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> png_size(const fs::path& path) {
  std::string data = read_file(path);
  // The signature takes 8 bytes, the chunk's length and type 4 each, then come the width at 16 and
  // the height at 20. Asking for 24 bytes keeps the last read, index 23, inside the data.
  if (data.size() < 24 || data.compare(1, 3, "PNG") != 0 || data.compare(12, 4, "IHDR") != 0) return {0, 0};
  // Each byte goes through uint8_t first, because a negative char would spread its sign over the
  // higher bits. The bytes 0, 0, 2, 0 give 512.
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16 |
           uint32_t(uint8_t(data[at + 2])) << 8 | uint32_t(uint8_t(data[at + 3]));
  };
  return {be32(16), be32(20)};
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_dir = new TempDir;
    auto installed =
        run_command("cmake --install '" CORVEL_BINARY_DIR "' --component nuvel --prefix '" + prefix_dir->str() + "'");
    ASSERT_EQ(installed.status, 0) << installed.output;
  }
  static void TearDownTestSuite() { delete prefix_dir; }

  static fs::path prefix() { return prefix_dir->path(); }
  static fs::path desktop_file() { return prefix() / "share/applications" / (kIdentifier + ".desktop"); }
  static fs::path metainfo_file() { return prefix() / "share/metainfo" / (kIdentifier + ".metainfo.xml"); }

  // Null until SetUpTestSuite runs, and prefix() dereferences it, so the path helpers work only
  // once the suite is set up.
  static inline TempDir* prefix_dir = nullptr;
};

TEST_F(Installed, DesktopEntryAndMetainfoPassTheirValidators) {
  ASSERT_TRUE(fs::exists(desktop_file()));
  ASSERT_TRUE(fs::exists(metainfo_file()));
  auto desktop = run_command("desktop-file-validate '" + desktop_file().string() + "'");
  EXPECT_EQ(desktop.status, 0) << desktop.output;
  // Hints are advice; anything else the validator says is a fault.
  EXPECT_EQ(desktop.output, "") << desktop.output;
  auto appstream = run_command("appstreamcli validate --no-net --explain '" + metainfo_file().string() + "'");
  EXPECT_EQ(appstream.status, 0) << appstream.output;

  std::string metainfo = read_file(metainfo_file());
  for (const std::string& expected :
       {"<id>" + kIdentifier + "</id>", "<launchable type=\"desktop-id\">" + kIdentifier + ".desktop</launchable>",
        std::string("<release version=\"" NUVEL_VERSION "\""), std::string("<content_rating type=\"oars-1.1\""),
        std::string("<screenshots>"), std::string("<name>Nuvel Auth</name>"),
        std::string("<mediatype>x-scheme-handler/" NUVEL_URL_SCHEME "</mediatype>")}) {
    EXPECT_NE(metainfo.find(expected), std::string::npos) << expected;
  }
}

TEST_F(Installed, EveryIconSizeIsThereAtItsSize) {
  for (uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = prefix() / "share/icons/hicolor" / dir / "apps" / (kIdentifier + ".png");
    ASSERT_TRUE(fs::exists(icon)) << icon;
    EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
  }
}

TEST_F(Installed, TheEntryNamesTheBinaryTheIconAndTheWindowClassOfTheRunningProduct) {
  std::map<std::string, std::string> entry = desktop_entry(desktop_file());
  EXPECT_EQ(entry["Type"], "Application");
  EXPECT_EQ(entry["Name"], "Nuvel Auth");
  // The program, then the one link the desktop hands over (a link of the product's scheme).
  const std::string exec = entry["Exec"];
  const std::string program = exec.substr(0, exec.find(' '));
  EXPECT_EQ(exec, program + " %u");
  EXPECT_EQ(entry["MimeType"], "x-scheme-handler/" NUVEL_URL_SCHEME ";");
  const fs::path binary = prefix() / "bin" / program;
  ASSERT_TRUE(fs::exists(binary)) << exec;
  EXPECT_EQ(entry["TryExec"], program);
  EXPECT_TRUE(fs::exists(prefix() / "share/icons/hicolor/48x48/apps" / (entry["Icon"] + ".png"))) << entry["Icon"];
  EXPECT_EQ(entry["Icon"], kIdentifier);
  EXPECT_FALSE(entry["Categories"].empty());
  EXPECT_FALSE(entry["Keywords"].empty());

  TempDir data_home;
  corvel_test::AppProcess app(binary.string(), {{"XDG_DATA_HOME", data_home.str()}});
  x11::WindowInfo window = x11::wait_for_window("Nuvel Auth");
  auto wm_class = run_command("xprop -id " + std::to_string(window.id) + " WM_CLASS");
  ASSERT_EQ(wm_class.status, 0) << wm_class.output;
  // Instance and class, as docks compare them with StartupWMClass.
  const std::string both = "\"" + entry["StartupWMClass"] + "\", \"" + entry["StartupWMClass"] + "\"";
  EXPECT_EQ(wm_class.output, "WM_CLASS(STRING) = " + both + "\n");
  EXPECT_EQ(entry["StartupWMClass"], kIdentifier);
  EXPECT_TRUE(window.has_icon);
  x11::request_close(window.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

// The translations of the catalogues reach the installed files: the entry's and the metainfo's
// texts in German and French, and the engine's own catalogues where the program looks for them.
TEST_F(Installed, DesktopFilesAndTheEnginesTextsAreTranslated) {
  std::map<std::string, std::string> keys = desktop_entry(desktop_file());
  EXPECT_EQ(keys["Comment"], "Sign in to your Nuvel account");
  EXPECT_EQ(keys["Comment[de]"], "Bei Ihrem Nuvel-Konto anmelden");
  EXPECT_EQ(keys["Comment[fr]"], "Connectez-vous \u00e0 votre compte Nuvel");
  EXPECT_EQ(keys["GenericName[de]"], "Anmeldung");
  EXPECT_EQ(keys["Keywords[fr]"], "Nuvel;connexion;identification;authentification;compte;");
  const std::string metainfo = read_file(metainfo_file());
  EXPECT_NE(metainfo.find("<summary xml:lang=\"de\">Bei Ihrem Nuvel-Konto anmelden</summary>"), std::string::npos)
      << metainfo;
  EXPECT_NE(metainfo.find("<caption xml:lang=\"fr\">La fen\u00eatre de connexion</caption>"), std::string::npos)
      << metainfo;
  // The engine is linked into the program: its texts come along under the product's own domain.
  for (const char* lang : {"de", "fr"}) {
    EXPECT_TRUE(fs::exists(prefix() / "share/locale" / lang / "LC_MESSAGES" / (kIdentifier + ".mo"))) << lang;
  }
}

// Every file a component installs, relative to its prefix.
std::set<std::string> files_of(const std::string& component, const TempDir& prefix) {
  auto installed = run_command("cmake --install '" CORVEL_BINARY_DIR "' --component " + component + " --prefix '" +
                               prefix.str() + "'");
  EXPECT_EQ(installed.status, 0) << installed.output;
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), prefix.path()).string());
  }
  return files;
}

// Two products on the engine, each with the engine inside it, and the engine's own development
// package share no file, so dpkg installs them side by side: the engine's texts of each product
// are named after the product's identifier, the shared library's are corvel.mo.
TEST_F(Installed, TwoProductsAndTheEnginesPackageShareNoFile) {
  TempDir other_prefix, engine_prefix;
  const std::map<std::string, std::set<std::string>> packages = {
      {"nuvel", files_of("nuvel", *prefix_dir)},
      {"other-product", files_of("other-product", other_prefix)},
      {"corvel-dev", files_of("corvel-dev", engine_prefix)}};
  const std::map<std::string, std::string> domains = {
      {"nuvel", kIdentifier}, {"other-product", OTHER_PRODUCT_IDENTIFIER}, {"corvel-dev", "corvel"}};
  for (const auto& [name, files] : packages) {
    for (const char* lang : {"de", "fr"}) {
      const std::string catalogue = std::string("share/locale/") + lang + "/LC_MESSAGES/" + domains.at(name) + ".mo";
      EXPECT_TRUE(files.count(catalogue)) << name << " lacks " << catalogue;
    }
    for (const auto& [other, other_files] : packages) {
      if (other <= name) continue;
      for (const std::string& file : files)
        EXPECT_FALSE(other_files.count(file)) << name << " and " << other << " both install " << file;
    }
  }
}

}  // namespace
