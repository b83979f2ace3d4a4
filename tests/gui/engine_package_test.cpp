// The engine installed as a package: applications outside this tree build against it, through its
// CMake package and through pkg-config. The greeter writes its context by hand and its command
// answers its page; notes has its context compiled from its configuration and capability file (by
// permission names) with the page API embedded, two windows, a menu and an event between them, and
// opens, saves and copies its note through the engine's dialog and clipboard plugins.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <string>
#include <thread>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/webdriver_client.h"
#include "tests/support/x11.h"
#include "tests/support/patience.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::children_running;
using corvel_test::ended;
using corvel_test::run_command;
using corvel_test::TempDir;
using corvel_test::WebDriverClient;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string kExample = CORVEL_SOURCE_DIR "/examples/greeter";
const std::string kNotes = CORVEL_SOURCE_DIR "/examples/notes";

// Installing is slow and its result is only read, so one prefix serves the whole suite, while each
// test builds in its own `work` directory.
class EnginePackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_dir = new TempDir;
    // `cmake --install` only copies what is already built, so the build tree must be complete
    // before this runs. Only the corvel-dev component is installed, so a file missing from that
    // component shows up as a failed build below.
    auto installed = run_command("cmake --install '" CORVEL_BINARY_DIR "' --component corvel-dev --prefix '" +
                                 prefix_dir->str() + "'");
    ASSERT_EQ(installed.status, 0) << installed.output;
  }
  static void TearDownTestSuite() { delete prefix_dir; }
  static std::string prefix() { return prefix_dir->str(); }
  // A static pointer, because the suite's setup and teardown are static and the directory must
  // outlive the single tests. It is valid only between those two calls.
  static inline TempDir* prefix_dir = nullptr;

  TempDir work;
};

// Ends the applications a failed case left running: they hold the driver's output pipes.
struct KillOnExit {
  std::vector<int> pids;
  ~KillOnExit() {
    // SIGKILL cannot be caught or ignored, so an application that hangs is ended as well.
    for (int pid : pids) kill(pid, SIGKILL);
  }
};

TEST_F(EnginePackage, TheExampleBuildsWithFindPackageAndItsCommandAnswersItsPage) {
  const std::string build = (work.path() / "build").string();
  auto configured = run_command("cmake -S '" + kExample + "' -B '" + build + "' -DCMAKE_BUILD_TYPE=RelWithDebInfo " +
                                "-DCMAKE_CXX_COMPILER='" CORVEL_CXX_COMPILER "' -DCMAKE_CXX_FLAGS='" CORVEL_CXX_FLAGS
                                "' -DCMAKE_PREFIX_PATH='" + prefix() + "'");
  ASSERT_EQ(configured.status, 0) << configured.output;
  auto built = run_command("cmake --build '" + build + "' -j2");
  ASSERT_EQ(built.status, 0) << built.output;
  const std::string binary = build + "/corvel-greeter";
  ASSERT_TRUE(fs::exists(binary));

  // Driven through WebKitWebDriver, which the engine allows with CORVEL_WEBVIEW_AUTOMATION=true.
  unsigned port = corvel_test::free_loopback_port();
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  AppProcess driver("/usr/bin/WebKitWebDriver", {{"CORVEL_WEBVIEW_AUTOMATION", "true"}, {"XDG_DATA_HOME", work.str()}},
                    {"--port=" + std::to_string(port)});
  WebDriverClient client(origin);
  ASSERT_TRUE(client.wait_until_ready([&] { return !ended(driver.pid()); })) << driver.err();
  json request = {{"capabilities",
                   {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", json::array()}}}}}}}};
  auto created = client.post("/session", request);
  ASSERT_TRUE(created.ok()) << created.error() << " " << created.value.dump() << "\n" << driver.err();
  const std::string session = "/session/" + created.value["sessionId"].get<std::string>();
  KillOnExit started{children_running(driver.pid(), binary)};
  ASSERT_EQ(started.pids.size(), 1u);

  // The page asks once by itself and shows the answer; a second call is made here, from the page.
  auto asked = client.post(session + "/execute/async",
                           {{"script",
                             "const done = arguments[arguments.length - 1];"
                             "window.__CORVEL_INTERNALS__.invoke('plugin:greeter|greet', {name: 'WebDriver'})"
                             ".then(done, (e) => done('refused: ' + e));"},
                            {"args", json::array()}});
  ASSERT_TRUE(asked.ok()) << asked.error();
  EXPECT_EQ(asked.value, "Hello, WebDriver!");
  auto refused =
      client.post(session + "/execute/async", {{"script",
                                                "const done = arguments[arguments.length - 1];"
                                                "window.__CORVEL_INTERNALS__.invoke('plugin:greeter|greet', {})"
                                                ".then(done, (e) => done('refused: ' + e));"},
                                               {"args", json::array()}});
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_NE(refused.value.get<std::string>().find("refused: "), std::string::npos) << refused.value;
  json shown = corvel_test::eventually(
      "the page's answer in place of \"Asking...\"",
      [&] {
        return client
            .post(session + "/execute/sync",
                  {{"script", "return document.getElementById('answer').textContent"}, {"args", json::array()}})
            .value;
      },
      [](const json& text) { return text != "Asking..."; });
  EXPECT_EQ(shown, "Hello, Corvel!");
  // Deleting the session closes the application; the driver goes after it.
  EXPECT_TRUE(client.remove(session).ok());
  corvel_test::eventually("the application to end with its session", [&] { return ended(started.pids[0]); },
                          [](bool gone) { return gone; });
}

TEST_F(EnginePackage, PkgConfigGivesWhatAnApplicationCompilesAndLinksWith) {
  const std::string env = "PKG_CONFIG_PATH='" + prefix() + "/lib/pkgconfig' ";
  auto tool = run_command(env + "pkg-config --variable=embed_assets corvel");
  ASSERT_EQ(tool.status, 0) << tool.output;
  std::string embed = tool.output.substr(0, tool.output.find('\n'));
  const std::string assets = (work.path() / "assets.cpp").string();
  auto embedded = run_command("'" + embed + "' '" + kExample + "/assets' '" + assets + "' greeter::embedded_assets");
  ASSERT_EQ(embedded.status, 0) << embedded.output;
  const std::string binary = (work.path() / "greeter").string();
  auto built = run_command("'" CORVEL_CXX_COMPILER "' " CORVEL_CXX_FLAGS " -std=c++20 -O0 '" + kExample + "/main.cpp' '" +
                           assets + "' -o '" + binary + "' $(" + env + "pkg-config --cflags --libs corvel)" +
                           " -Wl,-rpath,'" + prefix() + "/lib'");
  ASSERT_EQ(built.status, 0) << built.output;

  // It starts and shows its window.
  AppProcess app(binary, {{"XDG_DATA_HOME", work.str()}});
  corvel_test::x11::WindowInfo window = corvel_test::x11::wait_for_window("Greeter");
  corvel_test::x11::request_close(window.id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

// Programs this test builds and runs keep the sanitizers' checks, except the leak check at exit:
// GTK's file chooser leaks in its location completion, and glibc the locale path it is given
// (system code whose frames have no names to suppress them by).
std::string without_leak_check() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string(asan ? asan : "") + ":detect_leaks=0";
}

// An application on the installed library finds the engine's catalogues by itself: they are
// installed with the library, under its prefix. A German locale (generated here, gettext ignores
// LANGUAGE under the C locale) gives the German texts.
TEST_F(EnginePackage, TheEnginesTextsAreInstalledWithItAndFoundWithoutHelp) {
  const fs::path source = work.path() / "texts.cpp";
  std::ofstream(source) << R"(#include <clocale>
#include <cstdio>
#include <corvel/runtime/desktop/engine_texts.h>
int main() {
  std::setlocale(LC_ALL, "");
  corvel::bind_engine_texts();
  std::printf("%s|%s|%s\n", corvel::engine_text_domain(), corvel::engine_text("_Edit"),
              corvel::engine_text_format("%s's page is not responding", "Notes").c_str());
}
)";
  const std::string env = "PKG_CONFIG_PATH='" + prefix() + "/lib/pkgconfig' ";
  const std::string binary = (work.path() / "texts").string();
  auto built = run_command("'" CORVEL_CXX_COMPILER "' " CORVEL_CXX_FLAGS " -std=c++20 -O0 '" + source.string() +
                           "' -o '" + binary + "' $(" + env + "pkg-config --cflags --libs corvel) -Wl,-rpath,'" +
                           prefix() + "/lib'");
  ASSERT_EQ(built.status, 0) << built.output;
  auto locale = run_command("localedef -i de_DE -f UTF-8 '" + work.str() + "/de_DE.UTF-8' 2>&1");
  ASSERT_EQ(locale.status, 0) << "localedef (Debian's package locales): " << locale.output;
  auto shown = run_command("ASAN_OPTIONS='" + without_leak_check() + "' LOCPATH='" + work.str() +
                           "' LC_ALL=de_DE.UTF-8 LANGUAGE= '" + binary + "'");
  EXPECT_EQ(shown.output, "corvel|_Bearbeiten|Die Seite von Notes antwortet nicht\n");
}

// Waits (30 s at most) for a window with this title; on failure, names the titles of the windows
// whose title contains `family`.
::testing::AssertionResult window_appears(const std::string& title, const std::string& family) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (corvel_test::x11::find_window(title)) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto seen = run_command("xdotool search --name '" + family + "' getwindowname %@");
  return ::testing::AssertionFailure() << "no window titled \"" << title << "\" after 30 s; titles with \"" << family
                                       << "\": " << seen.output;
}

// What a person does with notes: types into the editor, whose every change the preview (the second
// window) hears through the native command's event and shows in its title; then "Clear" in the
// menu, by its accelerator, which native code tells both pages about.
void use_notes(const std::string& binary, const TempDir& work) {
  AppProcess app(binary, {{"XDG_DATA_HOME", work.str()}});
  // Each page names its window once it listens.
  ASSERT_TRUE(window_appears("Notes (unsaved)", "Notes")) << app.err();
  ASSERT_TRUE(window_appears("Preview (empty)", "Preview")) << app.err();
  auto editor = corvel_test::x11::find_window("Notes (unsaved)");
  ASSERT_TRUE(editor);
  corvel_test::x11::xdotool("windowfocus --sync " + std::to_string(editor->id));
  corvel_test::x11::xdotool("type --delay 30 hello");
  EXPECT_TRUE(window_appears("Preview: hello", "Preview")) << app.err();
  EXPECT_TRUE(window_appears("Notes (5 saves)", "Notes")) << app.err();
  corvel_test::x11::screenshot((work.path() / "notes.png").string());
  corvel_test::x11::xdotool("key ctrl+k");
  EXPECT_TRUE(window_appears("Preview (cleared)", "Preview")) << app.err();
  corvel_test::x11::request_close(editor->id);
  if (auto preview = corvel_test::x11::find_window("Preview (cleared)")) corvel_test::x11::request_close(preview->id);
  EXPECT_EQ(app.wait(), 0) << app.err();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The answer of `script` run in the editor's page, with `done` settling it.
json in_editor(WebDriverClient& client, const std::string& session, const std::string& script) {
  auto answered = client.post(session + "/execute/async",
                              {{"script", "const done = arguments[arguments.length - 1];" + script},
                               {"args", json::array()}});
  EXPECT_TRUE(answered.ok()) << answered.error();
  return answered.value;
}

// Kept after the test, for a person to look at.
std::string kept_shot(const std::string& name) { return ::testing::TempDir() + "engine_package_notes_" + name + ".png"; }

// Gives the dialog titled `title` the keyboard, as a click on it would, then types.
void type_into(const std::string& title, const std::string& xdotool_keys) {
  const corvel_test::x11::WindowInfo dialog = corvel_test::x11::wait_for_window(title);
  corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(dialog.id));
  corvel_test::x11::xdotool(xdotool_keys);
}

// Notes with files, by its Note menu's accelerators and the desktop's dialogs answered by keyboard:
// a file the user opens is loaded, edited and saved to another the user names, the note copied to
// the clipboard (read back by another X client), and the About item shows the application. Paths
// the user did not choose are refused, and so is a chosen file too large to be a note. The page's
// text and the refusals are read through WebDriver, which runs the application.
void use_notes_files(const std::string& binary, const TempDir& work) {
  const fs::path home = work.path() / "home";
  fs::create_directories(home);
  std::ofstream(home / "kept.txt") << "from a file";
  std::ofstream(home / "other.txt") << "never chosen";
  { std::ofstream huge(home / "huge.txt"); }
  fs::resize_file(home / "huge.txt", 9u << 20);
  const std::string saved = (home / "saved.txt").string();

  unsigned port = corvel_test::free_loopback_port();
  AppProcess driver("/usr/bin/WebKitWebDriver",
                    {{"CORVEL_WEBVIEW_AUTOMATION", "true"},
                     {"HOME", home.string()},
                     {"XDG_DATA_HOME", work.str()},
                     {"XDG_CONFIG_HOME", (work.path() / "config").string()},
                     {"XDG_CACHE_HOME", (work.path() / "cache").string()},
                     {"GTK_USE_PORTAL", "0"},
                     {"ASAN_OPTIONS", without_leak_check()}},
                    {"--port=" + std::to_string(port)});
  WebDriverClient client("http://127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(client.wait_until_ready([&] { return !ended(driver.pid()); })) << driver.err();
  json request = {{"capabilities",
                   {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", json::array()}}}}}}}};
  auto created = client.post("/session", request);
  ASSERT_TRUE(created.ok()) << created.error() << " " << created.value.dump() << "\n" << driver.err();
  const std::string session = "/session/" + created.value["sessionId"].get<std::string>();
  KillOnExit started{children_running(driver.pid(), binary)};
  ASSERT_TRUE(window_appears("Notes (unsaved)", "Notes")) << driver.err();
  const auto editor = corvel_test::x11::find_window("Notes (unsaved)");
  ASSERT_TRUE(editor);
  const auto value_of = [&](const std::string& id) {
    return in_editor(client, session, "done(document.getElementById('" + id + "').value ?? "
                                      "document.getElementById('" + id + "').textContent)");
  };

  // Open: a path typed into the chooser's location field, then Return. Ctrl+L opens the field
  // before the path is typed: a "/" would open it too, but the key right after it can be lost
  // while the field appears.
  corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(editor->id));
  corvel_test::x11::xdotool("key ctrl+o");
  type_into("Open a note", "key ctrl+l ctrl+a type --delay 20 " + (home / "kept.txt").string());
  corvel_test::x11::screenshot(kept_shot("open-dialog"));
  corvel_test::x11::xdotool("key Return");
  const ::testing::AssertionResult loaded = window_appears("Notes: kept.txt", "Notes");
  if (!loaded) corvel_test::x11::screenshot(kept_shot("open-failed"));
  ASSERT_TRUE(loaded) << "the editor's status: " << value_of("status") << "; the chooser still open: "
                      << corvel_test::x11::find_window("Open a note").has_value() << "; the screen: "
                      << kept_shot("open-failed") << "\n" << driver.err();
  EXPECT_EQ(value_of("note"), "from a file");
  EXPECT_TRUE(window_appears("Preview: from a file", "Preview")) << driver.err();

  // Edited, then saved to a file named in the save dialog.
  corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(editor->id));
  corvel_test::x11::xdotool("key ctrl+End");
  corvel_test::x11::xdotool("type --delay 30 !");
  EXPECT_TRUE(window_appears("Preview: from a file!", "Preview")) << driver.err();
  corvel_test::x11::xdotool("key ctrl+shift+s");
  type_into("Save the note", "key ctrl+a");
  corvel_test::x11::xdotool("type --delay 20 saved.txt");
  corvel_test::x11::xdotool("key Return");
  EXPECT_TRUE(window_appears("Notes: saved.txt", "Notes")) << driver.err();
  EXPECT_EQ(read_file(saved), "from a file!");
  EXPECT_EQ(read_file(home / "kept.txt"), "from a file");

  // Copied, and pasted by another program.
  corvel_test::x11::xdotool("key ctrl+shift+c");
  corvel_test::eventually(
      "the note on the clipboard", [] { return run_command("xclip -selection clipboard -o").output; },
      [](const std::string& text) { return text == "from a file!"; });

  // Paths the page names but the user did not choose, and a chosen file too large for a note.
  const struct {
    const char* call;
    const char* refusal;
  } refused[] = {
      {"invoke('plugin:notes|load', {path: HOME + '/other.txt'})", "was not chosen"},
      {"invoke('plugin:notes|save_to', {path: HOME + '/other.txt', text: 'over'})", "was not chosen"},
      {"invoke('plugin:notes|save_to', {path: HOME + '/new.txt', text: 'new'})", "was not chosen"},
      {"invoke('plugin:notes|load', {path: 'kept.txt'})", "absolute"},
  };
  for (const auto& call : refused) {
    json answer = in_editor(client, session,
                            "const HOME = " + json(home.string()).dump() + ";"
                            "window.__CORVEL_INTERNALS__." + std::string(call.call) +
                            ".then((v) => done('answered: ' + v), (e) => done('refused: ' + e));");
    ASSERT_TRUE(answer.is_string()) << answer;
    EXPECT_EQ(answer.get<std::string>().rfind("refused: ", 0), 0u) << call.call << ": " << answer;
    EXPECT_NE(answer.get<std::string>().find(call.refusal), std::string::npos) << call.call << ": " << answer;
  }
  EXPECT_EQ(read_file(home / "other.txt"), "never chosen");
  EXPECT_FALSE(fs::exists(home / "new.txt"));
  corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(editor->id));
  corvel_test::x11::xdotool("key ctrl+o");
  type_into("Open a note", "key ctrl+l ctrl+a type --delay 20 " + (home / "huge.txt").string());
  corvel_test::x11::xdotool("key Return");
  json status = corvel_test::eventually(
      "the editor's status to tell why the large file was not opened", [&] { return value_of("status"); },
      [](const json& text) { return text.is_string() && text.get<std::string>().find("Not done") == 0; });
  EXPECT_NE(status.get<std::string>().find("larger than a note may be"), std::string::npos) << status;
  EXPECT_EQ(value_of("note"), "from a file!");

  // The menu by keyboard: F10 opens "Note", Up wraps to its last item, About.
  corvel_test::x11::xdotool("windowactivate --sync " + std::to_string(editor->id));
  corvel_test::x11::xdotool("key F10");
  corvel_test::x11::wait_for_popup();
  corvel_test::x11::xdotool("key Up");
  corvel_test::x11::xdotool("key Return");
  type_into("About Notes", "sleep 0.2");
  corvel_test::x11::screenshot(kept_shot("about"));
  corvel_test::x11::xdotool("key Escape");
  EXPECT_TRUE(corvel_test::x11::window_gone("About Notes"));

  // Deleting the session closes the application.
  EXPECT_TRUE(client.remove(session).ok());
  for (int pid : started.pids) {
    corvel_test::eventually("notes to end with its session", [&] { return ended(pid); }, [](bool gone) { return gone; });
  }
}

TEST_F(EnginePackage, NotesBuildsWithFindPackageFromItsConfigurationAndCapabilityFiles) {
  const std::string build = (work.path() / "build").string();
  auto configured = run_command("cmake -S '" + kNotes + "' -B '" + build + "' -DCMAKE_BUILD_TYPE=RelWithDebInfo " +
                                "-DCMAKE_CXX_COMPILER='" CORVEL_CXX_COMPILER "' -DCMAKE_CXX_FLAGS='" CORVEL_CXX_FLAGS
                                "' -DCMAKE_PREFIX_PATH='" + prefix() + "'");
  ASSERT_EQ(configured.status, 0) << configured.output;
  auto built = run_command("cmake --build '" + build + "' -j2");
  ASSERT_EQ(built.status, 0) << built.output;
  // Compiled from the capability file: the permission names became the commands they allow.
  std::ifstream context(build + "/corvel-notes_context/context.cpp");
  std::string source((std::istreambuf_iterator<char>(context)), std::istreambuf_iterator<char>());
  EXPECT_NE(source.find("plugin:notes|save"), std::string::npos);
  EXPECT_NE(source.find("plugin:window|set_title"), std::string::npos);
  EXPECT_NE(source.find("#include <corvel/engine/config/context.h>"), std::string::npos);
  EXPECT_NE(source.find("plugin:dialog|open"), std::string::npos);
  use_notes(build + "/corvel-notes", work);
  use_notes_files(build + "/corvel-notes", work);
}

TEST_F(EnginePackage, NotesBuildsWithPkgConfigAndTheInstalledTools) {
  const std::string env = "PKG_CONFIG_PATH='" + prefix() + "/lib/pkgconfig' ";
  auto variable = [&](const std::string& name) {
    auto found = run_command(env + "pkg-config --variable=" + name + " corvel");
    EXPECT_EQ(found.status, 0) << found.output;
    return found.output.substr(0, found.output.find('\n'));
  };
  const std::string dir = work.str();
  auto compiled = run_command("'" + variable("context") + "' --config '" + kNotes + "/app.json' --capability '" + kNotes +
                              "/capabilities/default.json' --capability '" + kNotes +
                              "/capabilities/editor.json' --plugin-permissions '" + kNotes + "/permissions/notes.json'" +
                              " --plugin-permissions '" + variable("plugins") + "/dialog.permissions.json'" +
                              " --plugin-permissions '" + variable("plugins") + "/clipboard.permissions.json' --namespace notes --assets notes::embedded_assets --output '" +
                              dir + "/context.cpp'");
  ASSERT_EQ(compiled.status, 0) << compiled.output;
  auto embedded = run_command("'" + variable("embed_assets") + "' '" + kNotes + "/assets' '" + dir +
                              "/assets.cpp' notes::embedded_assets '" + variable("js_api") + "' corvel");
  ASSERT_EQ(embedded.status, 0) << embedded.output;
  const std::string binary = dir + "/notes";
  auto built = run_command("'" CORVEL_CXX_COMPILER "' " CORVEL_CXX_FLAGS " -std=c++20 -O0 '" + kNotes + "/main.cpp' '" +
                           dir + "/context.cpp' '" + dir + "/assets.cpp' -o '" + binary + "' $(" + env +
                           "pkg-config --cflags --libs corvel) -Wl,-rpath,'" + prefix() + "/lib'");
  ASSERT_EQ(built.status, 0) << built.output;
  use_notes(binary, work);
}

}  // namespace
