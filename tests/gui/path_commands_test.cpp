// The path command set from real page scripts of the test application, with a home and XDG
// directories of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;

class PathCommands : public ::testing::Test {
 protected:
  // The server serves the page that holds the test's script and receives what that script reports.
  LoopbackServer server;
  TempDir home;

  // Builds expected paths as plain text, without checking that they exist: `at("data")` is the
  // home directory followed by `/data`.
  std::string at(const std::string& relative) const { return home.str() + "/" + relative; }

  // Puts `script` into the root page behind two helpers and starts the application on it. `call`
  // adds the plugin prefix and settles the promise, so a failed command comes back as an object
  // with `error` instead of throwing, and one with `ok` on success.
  std::unique_ptr<AppProcess> open(const std::string& script, std::map<std::string, std::string> extra = {}) {
    server.page("/", corvel_test::test_page("const I = window.__CORVEL_INTERNALS__;"
                                            "const call = (cmd, args) => settle(I.invoke('plugin:path|' + cmd, args));" +
                                            script));
    // The data, config, cache, runtime and temporary directories have distinct names under the
    // test's home, so an answer taken from the wrong variable shows up as a wrong path.
    std::map<std::string, std::string> env = {
        {"CORVEL_TEST_URL", server.url("/")}, {"HOME", home.str()},
        {"XDG_DATA_HOME", at("data")},        {"XDG_CONFIG_HOME", at("config")},
        {"XDG_CACHE_HOME", at("cache")},      {"XDG_RUNTIME_DIR", at("run")},
        {"TMPDIR", at("tmp")},                {"XDG_BIN_HOME", ""},
        {"APPDIR", ""},                       {"APPIMAGE", ""}};
    // Entries of `extra` are applied last and so replace the defaults of the same name.
    for (auto& [key, value] : extra) env[key] = value;
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }
};

TEST_F(PathCommands, BaseDirectoriesResolveFromTheUsersDirectories) {
  // The directory must exist first, since `ofstream` creates a file but not its parents. The
  // stream is a temporary, so the file is written and closed before the application starts.
  std::filesystem::create_directories(home.path() / "config");
  // The user directories the desktop names; music and public are left unset.
  std::ofstream(home.path() / "config" / "user-dirs.dirs")
      << "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DOWNLOAD_DIR=\"$HOME/Down\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Pics\"\nXDG_VIDEOS_DIR=\"$HOME/Vids\"\nXDG_TEMPLATES_DIR=\"$HOME/Tmpl\"\n";
  // The loop runs one past each end of the accepted codes, 1 to 23. The numeric keys become
  // strings in JSON, which is why they are read back with `to_string`.
  auto app = open(R"(
    (async () => {
      const out = {kind: 'dirs'};
      for (let code = 0; code <= 24; code++) out[code] = await call('resolve_directory', {directory: code});
      out.withPath = await call('resolve_directory', {directory: 14, path: 'a/b.txt'});
      out.resourcePath = await call('resolve_directory', {directory: 11, path: '../../etc/passwd'});
      out.absolutePath = await call('resolve_directory', {directory: 4, path: '/etc'});
      out.badPath = await call('resolve_directory', {directory: 4, path: 3});
      out.missing = await call('resolve_directory', {});
      out.separators = window.__CORVEL_INTERNALS__.plugins.path;
      report(out);
    })();
  )");
  json r = server.wait_for("dirs");
  const std::string id = "org.corvel.test";
  // Codes 1 and 9 stand for failures, with the error text in place of a path. Several codes share
  // a directory, such as 4 and 5, while 13 to 17 add the application's identifier.
  const std::map<int, std::string> expected = {
      {1, "unknown path"},          {2, at("cache")},
      {3, at("config")},            {4, at("data")},
      {5, at("data")},              {6, at("Docs")},
      {7, at("Down")},              {8, at("Pics")},
      {9, "unknown path"},          {10, at("Vids")},
      {11, "/usr/lib/test_app"},    {12, at("tmp")},
      {13, at("config/" + id)},     {14, at("data/" + id)},
      {15, at("data/" + id)},       {16, at("cache/" + id)},
      {17, at("data/" + id + "/logs")}, {18, at("Desk")},
      {19, at(".local/bin")},       {20, at("data/fonts")},
      {21, home.str()},             {22, at("run")},
      {23, at("Tmpl")},
  };
  for (const auto& [code, path] : expected) {
    const json& answer = r[std::to_string(code)];
    EXPECT_EQ(answer.contains("ok") ? answer["ok"] : answer["error"], path) << "code " << code;
  }
  // 0 and 24 lie just outside the range. Only the start of the message is compared, up to the
  // first few accepted values.
  for (int code : {0, 24}) {
    EXPECT_TRUE(r[std::to_string(code)]["error"].get<std::string>().starts_with(
        "invalid args `directory` for command `resolve_directory`: invalid value: " + std::to_string(code) +
        ", expected one of: 1, 2, 3,"))
        << r[std::to_string(code)];
  }
  // A relative path is appended to the directory of code 14.
  EXPECT_EQ(r["withPath"]["ok"], at("data/" + id + "/a/b.txt"));
  // Each `..` turns into a `_up_` component, so the result stays below the resource directory
  // instead of climbing to `/etc/passwd`.
  EXPECT_EQ(r["resourcePath"]["ok"], "/usr/lib/test_app/_up_/_up_/etc/passwd");
  // An absolute path replaces the base altogether: nothing of the data directory of code 4 is
  // left.
  EXPECT_EQ(r["absolutePath"]["ok"], "/etc");
  // The directory is valid here, so the error names `path` as the bad argument.
  EXPECT_EQ(r["badPath"]["error"],
            "invalid args `path` for command `resolve_directory`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(r["missing"]["error"],
            "invalid args `directory` for command `resolve_directory`: command resolve_directory missing required key "
            "directory");
  // These are constants on the page's own object, read without a command.
  EXPECT_EQ(r["separators"], (json{{"sep", "/"}, {"delimiter", ":"}}));
  app->terminate();
}

TEST_F(PathCommands, TextOperationsAnswerWithoutTouchingTheFileSystem) {
  auto app = open(R"(
    (async () => {
      report({kind: 'text',
        normalize: await call('normalize', {path: 'a/b/../c/'}),
        join: await call('join', {paths: ['a', '/b']}),
        joinEmpty: await call('join', {paths: []}),
        joinBad: await call('join', {paths: ['a', 1]}),
        resolve: await call('resolve', {paths: ['x', '../y']}),
        dirname: await call('dirname', {path: '/'}),
        extname: await call('extname', {path: '.bashrc'}),
        basename: await call('basename', {path: 'dir/file.txt', ext: '.txt'}),
        basenameUp: await call('basename', {path: 'dir/..'}),
        absolute: await call('is_absolute', {path: '/x'}),
        relative: await call('is_absolute', {path: 'x'}),
      });
    })();
  )");
  json r = server.wait_for("text");
  char cwd[4096];
  // The expected result of `resolve` is built from this process's working directory, so the
  // application has to run in the same one.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // `b/..` cancels out and the trailing slash is kept.
  EXPECT_EQ(r["normalize"]["ok"], "a/c/");
  // The leading slash of a later part does not restart the path, unlike in `resolve_directory`.
  EXPECT_EQ(r["join"]["ok"], "a/b");
  EXPECT_EQ(r["joinEmpty"]["ok"], ".");
  // One wrong element fails the whole call, and the error names the argument, not the position.
  EXPECT_EQ(r["joinBad"]["error"],
            "invalid args `paths` for command `join`: invalid type: integer `1`, expected a string");
  // `x` and `..` cancel, which leaves `y` under the working directory.
  EXPECT_EQ(r["resolve"]["ok"], std::string(cwd) + "/y");
  EXPECT_EQ(r["dirname"]["error"], "path does not have a parent");
  // A name whose only dot is its first character counts as having no extension.
  EXPECT_EQ(r["extname"]["error"], "path does not have an extension");
  EXPECT_EQ(r["basename"]["ok"], "file");
  // A path ending in `..` has no final name to give, so this is an error rather than `..` or
  // `dir`.
  EXPECT_EQ(r["basenameUp"]["error"], "path does not have a basename");
  EXPECT_EQ(r["absolute"]["ok"], true);
  EXPECT_EQ(r["relative"]["ok"], false);
  app->terminate();
}

}  // namespace
