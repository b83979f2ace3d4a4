// The context compiler as the build runs it: bad files fail with a diagnostic that names the
// file, the line and column, and the key; good files give a source and the schemas.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The status is the raw wait status, not an exit code, and is read through failed(). The default
// of -1 counts as a failure, since WIFEXITED is false for it.
struct ToolRun {
  int status = -1;
  std::string errors;
};

// Binary mode keeps the bytes as given, so the expected lines and columns hold. The stream closes
// on return, so the text is on disk before the tool starts.
void write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// GoogleTest builds a new fixture for each test, so tests do not share a directory. Repeated calls
// of run() within one test do, and overwrite the same file names.
class ContextTool : public ::testing::Test {
 protected:
  fs::path config_path() const { return dir_.path() / "app.json"; }
  fs::path capability_path(size_t i) const { return dir_.path() / ("capability" + std::to_string(i) + ".json"); }
  fs::path output() const { return dir_.path() / "context.cpp"; }

  // Writes the inputs, runs the real tool to its end and returns its status and standard error.
  // The tool failing is a normal result here; only failing to start it fails the test.
  ToolRun run(const std::string& config, const std::vector<std::string>& capabilities) {
    write(config_path(), config);
    // The binary comes first because it serves as argv[0]. No search-path flag is passed to
    // g_spawn_sync, so it has to be a path rather than a bare command name.
    std::vector<std::string> args = {CORVEL_CONTEXT_BINARY, "--config", config_path().string(), "--namespace",
                                     "demo", "--assets", "demo::embedded_assets", "--package-version", "1.0.0",
                                     "--output", output().string(), "--schemas", (dir_.path() / "schemas").string()};
    // Files are named by index, so the first is capability0.json. One left from an earlier run is
    // harmless, because only those listed here are passed on.
    for (size_t i = 0; i < capabilities.size(); ++i) {
      write(capability_path(i), capabilities[i]);
      args.push_back("--capability");
      args.push_back(capability_path(i).string());
    }
    // These pointers refer to the strings in args, so args must not change from here until the
    // process has been spawned. The list ends with a null pointer, as g_spawn_sync requires.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    gchar* standard_error = nullptr;
    ToolRun result;
    GError* error = nullptr;
    const bool spawned = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                                      nullptr, &standard_error, &result.status, &error);
    EXPECT_TRUE(spawned) << (error ? error->message : "");
    if (error) g_error_free(error);
    // The pointer is still null if the spawn failed, and a std::string cannot be built from null.
    // The buffer belongs to the caller, hence the g_free after the copy.
    result.errors = standard_error ? standard_error : "";
    g_free(standard_error);
    return result;
  }

  // A tool ended by a signal counts as failed too, because WEXITSTATUS has meaning only when
  // WIFEXITED is true.
  static bool failed(const ToolRun& run) { return !(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0); }

  corvel_test::TempDir dir_;
};

// Its one window is labelled "main", so a capability for "main" is accepted and one for "settings"
// is not.
const char* const kGoodConfig = R"({
  "identifier": "com.example.demo",
  "app": { "windows": [{ "label": "main" }] }
})";

std::string capability_with(const std::string& members) {
  return "{\n  \"identifier\": \"demo\",\n" + members + "\n}\n";
}

TEST_F(ContextTool, BadFilesFailNamingFileLineColumnAndKey) {
  struct Case {
    const char* name;
    std::string config;
    std::vector<std::string> capabilities;
    bool in_capability;  // the diagnostic is about the first capability file, else the configuration
    std::string where;   // "line:column: error: `key`"
    // Matched as a substring of standard error, apart from the position, so the rest of the
    // message may change freely.
    std::string says;
  };
  // Has no indentation of its own; the rows put two spaces in front of it.
  const std::string window_permission = "\"permissions\": [\"core:window:allow-set-title\"]";
  // Columns count from 1. An unknown or duplicate key is reported where the key starts, and a
  // wrong type where the value starts: after two spaces, "app": { puts "windws" at column 12,
  // while the value "wide" starts at column 35, nine after its key. A missing key has no place of
  // its own, so the object that lacks it is reported, which gives 1:1 for the top-level
  // identifier.
  const std::vector<Case> cases = {
      {"unknown key", "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windws\": [] }\n}", {}, false,
       "3:12: error: `app.windws`", "unknown key `windws`; expected one of `windows`"},
      {"unknown window option",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{ \"titel\": \"x\" }] }\n}", {}, false,
       "3:26: error: `app.windows[0].titel`", "closest known: `title`"},
      {"wrong type of a window option",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{ \"width\": \"wide\" }] }\n}", {},
       false, "3:35: error: `app.windows[0].width`", "invalid type: string \"wide\", expected a number"},
      {"window address that is not a URL",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{ \"url\": \"https://example.com:abc/\" }] }\n}",
       {}, false, "3:33: error: `app.windows[0].url`", "invalid window url: `https://example.com:abc/`: invalid port number"},
      {"wrong type of a top-level key", "{\n  \"identifier\": 5\n}", {}, false, "2:17: error: `identifier`",
       "expected a string, found a number"},
      {"duplicate key", "{\n  \"identifier\": \"com.example.demo\",\n  \"identifier\": \"com.example.other\"\n}", {},
       false, "3:3: error: `identifier`", "duplicate key `identifier`"},
      {"duplicate window option through its alias",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{\n    \"minWidth\": 1,\n    "
       "\"min-width\": 2 }] }\n}",
       {}, false, "5:5: error: `app.windows[0].min-width`", "`minWidth` is already given"},
      {"isolation pattern without its directory",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"security\": { \"pattern\": { \"use\": "
       "\"isolation\" } } }\n}",
       {}, false, "3:37: error: `app.security.pattern`", "needs `options.dir`"},
      {"sandbox switch that is not a boolean",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"security\": { \"sandbox\": \"off\" } }\n}", {},
       false, "3:37: error: `app.security.sandbox`", "expected a boolean, found a string"},
      {"pattern without its kind",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"security\": { \"pattern\": {} } }\n}", {},
       false, "3:37: error: `app.security.pattern.use`", "missing key `use`"},
      {"missing identifier", "{\n  \"productName\": \"Demo\"\n}", {}, false, "1:1: error: `identifier`",
       "missing key `identifier`"},
      {"version that is not semantic", "{\n  \"identifier\": \"com.example.demo\",\n  \"version\": \"1.0\"\n}", {},
       false, "3:14: error: `version`", "not a semantic version"},
      {"invalid JSON", "{\n  \"identifier\": \"com.example.demo\",\n}", {}, false, "3:1: error: ",
       "invalid JSON: expected a key"},
      {"two windows with one label",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{}, { \"label\": \"main\" }] }\n}", {},
       false, "3:39: error: `app.windows[1].label`", "already used by app.windows[0]"},
      {"unknown permission", kGoodConfig,
       {capability_with("  \"windows\": [\"main\"],\n  \"permissions\": [\"core:window:allow-set-titel\"]")}, true,
       "4:19: error: `permissions[0]`",
       "unknown permission \"core:window:allow-set-titel\"; closest known: `core:window:allow-set-title`"},
      {"glob that cannot parse", kGoodConfig, {capability_with("  \"windows\": [\"main[\"],\n  " + window_permission)},
       true, "3:15: error: `windows[0]`", "is never closed"},
      {"URL pattern that cannot parse", kGoodConfig,
       {capability_with("  \"windows\": [\"main\"],\n  \"remote\": { \"urls\": [\"https://example.com:99999/*\"] },\n  " +
                        window_permission)},
       true, "4:24: error: `remote.urls[0]`", "cannot parse the URL pattern"},
      {"capability for a window no configuration names", kGoodConfig,
       {capability_with("  \"windows\": [\"settings\"],\n  " + window_permission)}, true, "3:15: error: `windows[0]`",
       "no configured window has the label `settings`"},
      {"unknown key in a capability", kGoodConfig,
       {capability_with("  \"window\": [\"main\"],\n  " + window_permission)}, true, "3:3: error: `window`",
       "closest: `windows`"},
      {"two capabilities with one identifier", kGoodConfig,
       {capability_with("  \"windows\": [\"main\"],\n  " + window_permission),
        capability_with("  \"windows\": [\"main\"],\n  " + window_permission)},
       false, "", "duplicate capability identifier `demo`"},
      {"capability the configuration does not know",
       "{\n  \"identifier\": \"com.example.demo\",\n  \"app\": { \"windows\": [{}],\n    \"security\": { "
       "\"capabilities\": [\"dmeo\"] } }\n}",
       {capability_with("  \"windows\": [\"main\"],\n  " + window_permission)}, false,
       "4:36: error: `app.security.capabilities[0]`", "no capability has the identifier `dmeo`; closest known: `demo`"},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure below, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    // The rows share one output path, so a source written by one row must not be blamed on the
    // next. Removing a file that does not exist is not an error.
    fs::remove(output());
    const ToolRun result = run(c.config, c.capabilities);
    EXPECT_TRUE(failed(result));
    // A failed run must leave no source behind, so that a build cannot go on with one.
    EXPECT_FALSE(fs::exists(output()));
    const std::string file = c.in_capability ? capability_path(0).string() : config_path().string();
    // The row with two equal identifiers gives no position, so only its message is checked and
    // in_capability has no effect there.
    if (!c.where.empty()) {
      EXPECT_NE(result.errors.find(file + ":" + c.where), std::string::npos) << result.errors;
    }
    EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
  }
}

TEST_F(ContextTool, CapabilityThatGrantsNothingWarnsAndBuilds) {
  // The permission is known and the window exists, so the files are valid. The warning must not
  // turn into a failing exit status.
  const ToolRun result = run(kGoodConfig, {capability_with("  \"windows\": [\"main\"],\n  \"permissions\": [\"core:app:default\"]")});
  EXPECT_FALSE(failed(result)) << result.errors;
  // Position 2:17 is the value "demo" on the line written by capability_with, so the warning
  // points at the capability as a whole and not at its permission.
  EXPECT_NE(result.errors.find(capability_path(0).string() + ":2:17: warning: `identifier`: capability `demo` grants nothing"),
            std::string::npos)
      << result.errors;
  EXPECT_TRUE(fs::exists(output()));
  // The test only passes the schemas path to the tool, which has to create the directory itself.
  EXPECT_TRUE(fs::exists(dir_.path() / "schemas" / "capability.schema.json"));
}

TEST_F(ContextTool, GoodFilesGiveTheSourceWithoutDiagnostics) {
  const ToolRun result = run(kGoodConfig, {capability_with("  \"windows\": [\"main\"],\n  " +
                                                       std::string("\"permissions\": [\"core:window:allow-set-title\"]"))});
  EXPECT_FALSE(failed(result));
  // Standard error must be empty, so a mere warning would fail this test as well.
  EXPECT_EQ(result.errors, "");
  std::ifstream in(output());
  // The extra parentheses around the first argument are needed: without them the line would
  // declare a function instead of a string.
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The permission "core:window:allow-set-title" has to arrive in the generated tables under the
  // full command name, without the "core:" prefix and with underscores.
  EXPECT_NE(source.find("tables.allowed_commands[\"plugin:window|set_title\"]"), std::string::npos);
  EXPECT_NE(source.find("config.identifier = std::string(\"com.example.demo\");"), std::string::npos);
}

}  // namespace
