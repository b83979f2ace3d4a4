// Paths as text (the page's path helpers), base-directory codes and the application directories
// with their overrides.
#include <gtest/gtest.h>

#include "engine/path/app_dirs.h"
#include "engine/path/base_directory.h"
#include "engine/path/lexical_path.h"

#include <glib.h>

namespace corvel {
namespace {

namespace lp = lexical_path;
using Maybe = std::optional<std::string>;

// In `a/b/../c/` the `..` removes `b`, and the final slash stays, giving `a/c/`. A leading `..`
// with more behind it is dropped, but `..` alone is kept. When nothing is left, as for `a/../`,
// the result is empty and gets no slash. A final backslash stays in the text and a slash is added
// after it.
TEST(LexicalPath, NormalizeKeepsATrailingSeparatorAndNeverClimbsAboveTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b/../c/", "a/c/"}, {"/a/./b", "/a/b"},    {".", "."},         {"..", ".."},       {"", "."},
      {"/", "/"},            {"//a//b//", "/a/b/"}, {"/../a", "/a"},    {"../a", "a"},      {"a/..", ""},
      {"./a/./b/.", "a/b"},  {"a\\", "a\\/"},       {"/a/b/../../..", "/"}, {".bashrc", ".bashrc"}, {"a/../", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(lp::normalize(input), expected) << input;
}

// A later part that starts with a slash does not start over: `a` and `/b` give `a/b`. Where
// `normalize` would leave an empty text, as for `a`, `..`, `..`, this returns `.` instead.
TEST(LexicalPath, JoinInsertsOneSeparatorAndNormalises) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"a", "/b"}, "a/b"},  {{}, "."},        {{"a/", "b"}, "a/b"},         {{"", "a"}, "a"},
      {{"/", "a", ".."}, "/"}, {{"a", "..", ".."}, "."}, {{"/x", "y/", "z"}, "/x/y/z"}, {{""}, "."},
  };
  for (const auto& [parts, expected] : cases) EXPECT_EQ(lp::join(parts), expected) << testing::PrintToString(parts);
}

TEST(LexicalPath, NamesAndParents) {
  struct Case {
    const char* path;
    // No value and empty text are different answers. `.bashrc` has the empty parent but no
    // extension, because its only dot leads the name, while `name.` has an extension that is
    // empty. The root has no parent at all.
    Maybe dirname, extname, basename;
  };
  const Case cases[] = {
      {"dir/file.txt", "dir", "txt", "file.txt"},
      {"/", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {".bashrc", "", std::nullopt, ".bashrc"},
      {"a/b/", "a", std::nullopt, "b"},
      {"a/..", "a", std::nullopt, std::nullopt},
      {"/etc", "/", std::nullopt, "etc"},
      {"archive.tar.gz", "", "gz", "archive.tar.gz"},
      {"name.", "", "", "name."},
      {"noext", "", std::nullopt, "noext"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lp::dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(lp::extname(c.path), c.extname) << c.path;
    EXPECT_EQ(lp::basename(c.path, std::nullopt), c.basename) << c.path;
  }
  // The suffix is given with its dot, although `extname` returns extensions without one. It is
  // removed only when the name ends with it, even if nothing remains.
  EXPECT_EQ(lp::basename("dir/file.txt", ".txt"), "file");
  EXPECT_EQ(lp::basename("dir/.txt", ".txt"), "");
  EXPECT_EQ(lp::basename("dir/file.txt", ".md"), "file.txt");
  EXPECT_TRUE(lp::is_absolute("/a"));
  EXPECT_FALSE(lp::is_absolute("a/b"));
  EXPECT_FALSE(lp::is_absolute(""));
}

// Parts are applied from left to right: `/work/a`, then `../b` gives `/work/b`, then `./c` gives
// `/work/b/c`. An absolute part discards everything before it, which `join` does not do.
TEST(LexicalPath, ResolveStartsAtTheWorkingDirectory) {
  EXPECT_EQ(lp::resolve("/work", {"a", "../b", "./c"}), "/work/b/c");
  EXPECT_EQ(lp::resolve("/work", {"a", "/etc", "x"}), "/etc/x");
  EXPECT_EQ(lp::resolve("/work", {}), "/work");
}

TEST(BaseDirectory, CodesOutsideTheTableListEveryCode) {
  // Shared tail of the messages; adding a code to the table means extending this list.
  const std::string all = ", expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
                          "21, 22, 23";
  // 0 and 24 lie directly outside the valid range 1 to 23, and the negative number must not be
  // wrapped into it.
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(24), nlohmann::json(-1)}) {
    auto read = read_base_directory(bad);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "invalid value: " + bad.dump() + all);
  }
  EXPECT_EQ(*read_base_directory(1), BaseDirectory::Audio);
  EXPECT_EQ(*read_base_directory(23), BaseDirectory::Template);
  // The code has to be a JSON number; digits in a string are refused.
  EXPECT_FALSE(read_base_directory("4"));
  EXPECT_EQ(base_directory_from_variable("$APPLOG"), BaseDirectory::AppLog);
  EXPECT_EQ(base_directory_variable(BaseDirectory::Executable), "$EXE");
  EXPECT_EQ(base_directory_from_variable("$NOPE"), std::nullopt);
}

class AppDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    config.identifier = "org.example.app";
  }
  // Gives the path or the error text as one string, so a table can hold both outcomes in one
  // column.
  std::string dir(EngineResult<std::filesystem::path> result) {
    return result ? result->string() : result.error().to_string();
  }
  // Built anew for each call, so changes a test makes to `config` or `env` between two calls take
  // effect.
  app_dirs::Inputs inputs() { return {config, env, "app"}; }
  Config config;
  Env env;
};

// Logs go below the data directory, while cache and configuration have their own roots. `resolve`
// only joins: the `x/../y` in the expected path is not collapsed.
TEST_F(AppDirs, DefaultsAreNamedAfterTheIdentifier) {
  // GLib reads XDG_DATA_HOME and friends once; this process was started without overrides.
  std::string data = g_get_user_data_dir();
  EXPECT_EQ(dir(app_dirs::app_local_data_dir(inputs())), data + "/org.example.app");
  EXPECT_EQ(dir(app_dirs::app_log_dir(inputs())), data + "/org.example.app/logs");
  EXPECT_EQ(dir(app_dirs::app_cache_dir(inputs())), std::string(g_get_user_cache_dir()) + "/org.example.app");
  EXPECT_EQ(dir(app_dirs::resolve(BaseDirectory::AppConfig, "x/../y", inputs())),
            std::string(g_get_user_config_dir()) + "/org.example.app/x/../y");
  // An absolute path replaces the directory, as joining does.
  EXPECT_EQ(dir(app_dirs::resolve(BaseDirectory::AppData, "/etc/x", inputs())), "/etc/x");
}

// Steps that would leave the directory are turned into ordinary names: `..` becomes `_up_` and a
// leading slash becomes `_root_`. So `/etc/./x` ends below the base, whereas for AppData an
// absolute path replaces the directory.
TEST_F(AppDirs, ResourcePathsStayInsideTheResourceDirectory) {
  // Taken before `appdir` is set below, since that setting moves the resource directory.
  std::string base = dir(app_dirs::resource_dir(inputs()));
  EXPECT_EQ(dir(app_dirs::resolve(BaseDirectory::Resource, "../x", inputs())), base + "/_up_/x");
  EXPECT_EQ(dir(app_dirs::resolve(BaseDirectory::Resource, "/etc/./x", inputs())), base + "/_root_/etc/x");
  env.appdir = "/mnt/app";
  EXPECT_EQ(dir(app_dirs::resource_dir(inputs())), "/mnt/app/usr/lib/app");
}

// Configuration and data share the given directory itself; the fixed names `caches` and `logs`
// keep the other two apart from them.
TEST_F(AppDirs, OneOverrideForAllPutsCacheAndLogsBelowIt) {
  config.app.app_directories_override = AppDirectoriesOverride{std::filesystem::path("/srv/app")};
  EXPECT_EQ(dir(app_dirs::app_config_dir(inputs())), "/srv/app");
  EXPECT_EQ(dir(app_dirs::app_local_data_dir(inputs())), "/srv/app");
  EXPECT_EQ(dir(app_dirs::app_cache_dir(inputs())), "/srv/app/caches");
  EXPECT_EQ(dir(app_dirs::app_log_dir(inputs())), "/srv/app/logs");
}

// A relative override starts at the directory of the AppImage when `appimage` is set:
// `rel/../data` becomes `/opt/bundle/data`. Unlike in `resolve`, the `..` is collapsed here.
// Variables that name an app directory are refused, because resolving them would need the very
// directory being overridden.
TEST_F(AppDirs, OverridePathsNameBaseDirectoriesOrTheExecutablesDirectory) {
  struct Case {
    const char* configured;
    std::string expected;
  };
  std::string home = g_get_home_dir();
  env.appimage = "/opt/bundle/App.AppImage";
  const Case cases[] = {
      {"$HOME/data/../store", home + "/store"},
      {"$NOPE/x", "invalid `app > appDirectoriesOverride` path `$NOPE/x`: unknown base directory variable `$NOPE`"},
      {"$APPDATA/x", "invalid `app > appDirectoriesOverride` path `$APPDATA/x`: `$APPDATA` refers to an app directory, "
                     "which is what is being overridden"},
      {"/abs/path", "/abs/path"},
      {"rel/../data", "/opt/bundle/data"},
  };
  for (const Case& c : cases) {
    // A new value for each row, with only `data` set, so the other kinds have no override and the
    // configuration directory must stay at its default.
    AppDirectoryPaths paths;
    paths.data = c.configured;
    config.app.app_directories_override = AppDirectoriesOverride{paths};
    EXPECT_EQ(dir(app_dirs::app_data_dir(inputs())), c.expected) << c.configured;
    // Kinds without an override keep their default.
    EXPECT_EQ(dir(app_dirs::app_config_dir(inputs())), std::string(g_get_user_config_dir()) + "/org.example.app");
  }
}

}  // namespace
}  // namespace corvel
