// The opt-in dialog, clipboard and opener plugins from real page scripts of the test application:
// dialogs answered with the keyboard as a person would (XTest under a window manager), the
// clipboard shared with another X client (xclip), and a default handler that records what the
// desktop hands it. The test application's access list admits these plugins in its main window
// only, and opens paths under the home's shared/ folder except shared/private/.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

namespace fs = std::filesystem;
namespace x11 = corvel_test::x11;
using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;
using nlohmann::json;

// Drives the dialog, clipboard and opener plugins from a page script while the test plays the
// user, the other X program and the desktop's default handler. The fixture builds a home directory
// with a recording program registered as default, and the app is started with its home and XDG
// directories inside it. The script reports after each step and the test answers in the same
// order, so the reports also keep the two sides in step. Answers come back as `ok` or `error`, and
// what left the app is read from the record file, the clipboard or the windows on the screen.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes a quoted and escaped literal that can be pasted into a script: a"b becomes "a\"b", quotes
// included.
std::string js(const std::string& text) { return json(text).dump(); }

// A set drops order and repeated lines, so it suits comparisons where the expected lines all
// differ. The newline at the end adds no empty entry: "a\nb\n" gives a and b.
std::set<std::string> lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.insert(line);
  return out;
}

// Each test gets its own server, home directory and record file, so nothing opened by one test can
// be counted in another.
class DesktopPlugins : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir home;
  // Initialised from `home`, which therefore has to be declared before it.
  fs::path opened = home.path() / "opened";

  // The desktop's default program for web addresses, the test's own scheme, files and folders
  // records what it is given, one line each.
  void SetUp() override {
    // `data` and `config` are the folders that `open` hands the app as XDG_DATA_HOME and
    // XDG_CONFIG_HOME, where the desktop's lookup of default programs finds the two files written
    // below.
    fs::create_directories(home.path() / "data/applications");
    fs::create_directories(home.path() / "config");
    fs::create_directories(home.path() / "shared/private");
    const fs::path recorder = home.path() / "record-url";
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // can be run. It appends, because each opened item starts a process of its own: the argument x
    // adds the line "x".
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    // The desktop entry runs the script by its path, so it needs the execute bits.
    chmod(recorder.c_str(), 0755);
    // `ftp` has a handler although the application refuses it. An ftp address that slipped through
    // would then be recorded instead of failing for want of a program.
    const char* types[] = {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
                           "x-scheme-handler/corvel-test", "x-scheme-handler/ftp", "text/plain", "inode/directory"};
    std::ofstream desktop(home.path() / "data/applications/corvel-record-url.desktop");
    // `%u` passes one address per start, which gives one recorded line per opened item. The
    // MimeType line is left open for the loop to fill.
    desktop << "[Desktop Entry]\nType=Application\nName=Record URL\nNoDisplay=true\nExec=" << recorder.string()
            << " %u\nMimeType=";
    std::ofstream defaults(home.path() / "config/mimeapps.list");
    defaults << "[Default Applications]\n";
    // A type goes in both files, as a type the entry handles and as a default that names the
    // entry: text/plain adds "text/plain;" to one and "text/plain=corvel-record-url.desktop" to
    // the other.
    for (const char* type : types) {
      desktop << type << ";";
      defaults << type << "=corvel-record-url.desktop\n";
    }
    // Ends the MimeType list. Both streams are flushed when they go out of scope, before a test
    // starts the app.
    desktop << "\n";
  }

  // The page runs `script` with `call(plugin, command, args)` settling each invoke.
  std::unique_ptr<AppProcess> open(const std::string& script, const std::string& windows = "") {
    // `HOME` goes in through `js`, so that the path is a valid literal whatever characters it
    // holds. `call` settles each invoke, so a refusal does not end the script.
    server.page("/", corvel_test::test_page("const I = window.__CORVEL_INTERNALS__;"
                                            "const HOME = " + js(home.str()) + ";"
                                            "const call = (plugin, cmd, args) => settle(I.invoke('plugin:' + plugin + '|' + cmd, args));" +
                                            script));
    // With the home and the XDG folders inside the temporary directory, the app does not pick up
    // the defaults or files of the person running the test. GTK_USE_PORTAL=0 keeps GTK's file
    // choosers in the app's own process, where the tests look for them by title.
    std::map<std::string, std::string> env = {{"CORVEL_TEST_URL", server.url("/")},
                                              {"HOME", home.str()},
                                              {"XDG_DATA_HOME", (home.path() / "data").string()},
                                              {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                              {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                                              {"GTK_USE_PORTAL", "0"}};
    // Set only when a test asks for its own windows, as a JSON array of label, url and title.
    if (!windows.empty()) env["CORVEL_TEST_WINDOWS"] = windows;
    return std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }

  // What the default program was given so far, once it holds `lines` lines.
  std::string handled(size_t lines) {
    // The count is of newlines, so a line still being written is not taken for a whole one. A
    // record that does not exist yet reads as empty text and counts 0. More lines than asked for
    // also end the wait, and then show in the caller's comparison.
    return corvel_test::eventually(
        std::to_string(lines) + " lines in the default program's record " + opened.string(),
        [&] { return read_file(opened); },
        [lines](const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines; });
  }

  // Gives the dialog titled `title` the keyboard, as a click on it would, then types.
  static void type_into(const std::string& title, const std::string& xdotool_keys) {
    const x11::WindowInfo dialog = x11::wait_for_window(title);
    // Keys go to whichever window has the focus, so `--sync` holds the typing back until the
    // dialog is active.
    x11::xdotool("windowactivate --sync " + std::to_string(dialog.id));
    // The text is a whole xdotool command, not just keys. "sleep 0.2" types nothing and gives the
    // dialog a moment before a screenshot.
    x11::xdotool(xdotool_keys);
  }

  // Kept after the test, for a person to look at.
  static std::string shot(const std::string& name) { return ::testing::TempDir() + "desktop_plugins_" + name + ".png"; }
};

TEST_F(DesktopPlugins, DialogsAnswerWhatTheUserChoseByKeyboard) {
  std::ofstream(home.path() / "chosen.txt") << "a note";
  // The save dialog will suggest this same name, which brings up the question about replacing. The
  // content is compared at the end.
  std::ofstream(home.path() / "note.txt") << "an older note";
  // The script awaits each dialog before it asks for the next, so the steps below must answer them
  // in exactly this order.
  auto app = open(R"(
    (async () => {
      const D = (cmd, options) => call('dialog', cmd, {options});
      report({kind: 'open', r: await D('open', {title: 'Pick a note', folder: HOME,
                                                filters: [{name: 'Notes', patterns: ['*.txt'], mimeTypes: ['text/plain']}]})});
      report({kind: 'granted', r: await call('opener', 'open_path', {path: HOME + '/chosen.txt'})});
      report({kind: 'cancelled', r: await D('open', {title: 'Pick again', multiple: true})});
      report({kind: 'save', r: await D('save', {title: 'Save the note', folder: HOME, suggestedName: 'note.txt'})});
      report({kind: 'message', r: await D('message', {title: 'Notes', message: 'Saved.', kind: 'warning'})});
      report({kind: 'ask', r: await D('ask', {title: 'Discard?', message: 'Discard the draft?', buttons: ['Keep', 'Discard']})});
      report({kind: 'dismissed', r: await D('ask', {title: 'Really?', message: 'Sure?', buttons: ['No', 'Yes']})});
    })();
  )");
  // A path typed into the chooser's location field (Ctrl+L: a key typed as the field opens can
  // be lost), then Return.
  type_into("Pick a note", "key ctrl+l");
  // Typed with a delay between keys and without naming a window, so it goes to the location field
  // that Ctrl+L has just opened.
  x11::xdotool("type --delay 20 " + home.str() + "/chosen.txt");
  x11::screenshot(shot("open-dialog"));
  x11::xdotool("key Return");
  EXPECT_EQ(server.wait_for("open")["r"], json({{"ok", home.str() + "/chosen.txt"}}));
  // A path the user chose may be opened although no scope names it.
  EXPECT_EQ(server.wait_for("granted")["r"], json({{"ok", nullptr}}));
  // (GIO hands a program that takes addresses a local file by its path.)
  EXPECT_EQ(handled(1), home.str() + "/chosen.txt\n");

  type_into("Pick again", "key Escape");
  // A cancelled dialog is a success with null, not an error, also when several files could have
  // been chosen.
  EXPECT_EQ(server.wait_for("cancelled")["r"], json({{"ok", nullptr}}));

  // Saving over a file asks first; Return replaces.
  type_into("Save the note", "sleep 0.2");
  x11::screenshot(shot("save-dialog"));
  // Accepts the suggested `note.txt`. As that file exists, the dialog asks before it answers the
  // page.
  x11::xdotool("key Return");
  auto replaced = corvel_test::atspi(app->pid(), {"press", "push button", "Replace"});
  // Without the confirmation the page would get no answer, so the test stops here rather than wait
  // for the save report.
  ASSERT_EQ(replaced.status, 0) << replaced.output;
  EXPECT_EQ(server.wait_for("save")["r"], json({{"ok", home.str() + "/note.txt"}}));

  type_into("Notes", "sleep 0.2");
  x11::screenshot(shot("message-dialog"));
  x11::xdotool("key Return");
  // A message has nothing to choose, so closing it answers null.
  EXPECT_EQ(server.wait_for("message")["r"], json({{"ok", nullptr}}));

  // The second button is the default; Escape answers neither.
  type_into("Discard?", "sleep 0.2");
  x11::screenshot(shot("ask-dialog"));
  x11::xdotool("key Return");
  // The answer is the text of the button, not its position.
  EXPECT_EQ(server.wait_for("ask")["r"], json({{"ok", "Discard"}}));
  type_into("Really?", "key Escape");
  // Null and not "No", so a page can tell a dismissed question from a refused one.
  EXPECT_EQ(server.wait_for("dismissed")["r"], json({{"ok", nullptr}}));
  EXPECT_EQ(read_file(home.path() / "note.txt"), "an older note");  // the dialog chooses; the page writes
}

TEST_F(DesktopPlugins, BadDialogOptionsAreRefusedBeforeAnythingShows) {
  // Each call breaks one rule, and the eleven answers are reported together in the order of the
  // calls.
  auto app = open(R"(
    (async () => {
      const D = (cmd, options) => call('dialog', cmd, {options});
      report({kind: 'bad', r: [
        await D('open', {folder: 'relative/dir'}),
        await D('open', {filters: [{name: 'No rule'}]}),
        await D('open', {filters: [{name: 'Slash', patterns: ['a/*.txt']}]}),
        await D('open', {filters: [{name: 'Type', mimeTypes: ['text']}]}),
        await D('open', {directory: true, filters: [{name: 'Notes', patterns: ['*.txt']}]}),
        await D('open', {colour: 'red'}),
        await D('save', {suggestedName: '../escape.txt'}),
        await D('message', {title: 'No message'}),
        await D('message', {message: 'x', kind: 'fatal'}),
        await D('ask', {message: 'x', buttons: ['Same', 'Same']}),
        await D('ask', {message: 'x', buttons: ['Only one']}),
      ]});
    })();
  )");
  const json bad = server.wait_for("bad")["r"];
  // One fragment per call in the same order, read across the rows. The fifth call, a folder dialog
  // with filters, belongs to "takes no filters".
  const char* expected[] = {
      "`folder`: not an absolute path",      "has no `patterns` and no `mimeTypes`",
      "a pattern matches file names",        "not a MIME type",
      "takes no filters",                    "unknown field `colour`",
      "`suggestedName`: a file name",        "missing field `message`",
      "unknown variant `fatal`",             "texts of their own",
      "a question has two buttons",
  };
  // The loop indexes `expected` by the position in `bad`, so differing lengths have to stop the
  // test first.
  ASSERT_EQ(bad.size(), std::size(expected)) << bad.dump();
  for (size_t i = 0; i < bad.size(); ++i) {
    // On a const json, operator[] with a missing key is undefined behaviour, so the key is checked
    // before it is read.
    ASSERT_TRUE(bad[i].contains("error")) << i << ": " << bad[i].dump();
    EXPECT_NE(bad[i]["error"].get<std::string>().find(expected[i]), std::string::npos) << bad[i].dump();
  }
  // None of the refused open calls gave a title, so a chooser that had come up all the same is
  // looked for under this one.
  EXPECT_FALSE(x11::find_window("Open File"));
}

TEST_F(DesktopPlugins, TheClipboardIsSharedWithOtherPrograms) {
  const fs::path png = home.path() / "from-xclip.png";
  {
    // The size, 3 x 2, differs from the 2 x 1 image the page writes, and that is how the page
    // tells the two apart.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 3, 2);
    // The colour is packed as RGBA: red 0x11, green 0x22, blue 0x33, alpha 0x44.
    gdk_pixbuf_fill(pixbuf, 0x11223344);
    // The first nullptr is the place for an error, the second ends the list of save options.
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, png.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixbuf);
  }
  // Page and test take turns. `waitFor` polls up to 600 times with 50 ms between tries, at least
  // 30 seconds in all, while the test puts the awaited content on the clipboard.
  auto app = open(R"(
    const C = (cmd, args) => call('clipboard', cmd, args);
    const waitFor = async (what, done) => {
      for (let i = 0; i < 600; i++) {
        const r = await what();
        if (done(r)) return r;
        await new Promise((ok) => setTimeout(ok, 50));
      }
      return {error: 'timed out'};
    };
    (async () => {
      report({kind: 'wrote', r: await C('write_text', {text: 'from the page \u2713'})});
      report({kind: 'read', r: await waitFor(() => C('read_text'), (r) => r.ok === 'from xclip')});
      report({kind: 'wrote-image', r: await C('write_image', {image: {rgba: [255, 0, 0, 255, 0, 0, 255, 128], width: 2, height: 1}})});
      // Until the other program's image replaces the page's own.
      const sized = async () => {
        const image = await C('read_image');
        if (typeof image.ok !== 'number') return image;
        return {rid: image.ok, size: await call('image', 'size', {rid: image.ok})};
      };
      const image = await waitFor(sized, (r) => r.size && r.size.ok && r.size.ok.width === 3);
      const rgba = await call('image', 'rgba', {rid: image.rid});
      report({kind: 'read-image', size: image.size, first: Array.from(new Uint8Array(rgba.ok)).slice(0, 4)});
      report({kind: 'bad', r: [
        await C('write_image', {image: {rgba: [1, 2, 3], width: 2, height: 1}}),
        await C('write_image', {image: {rgba: [], width: 16385, height: 1}}),
        await C('write_text', {}),
      ]});
      report({kind: 'cleared', r: await C('clear')});
    })();
  )");
  // The text is on the clipboard only once this report has come, so xclip must not read before it.
  EXPECT_EQ(server.wait_for("wrote")["r"], json({{"ok", nullptr}}));
  EXPECT_EQ(corvel_test::run_command("xclip -selection clipboard -o").output, "from the page \u2713");
  // Takes the clipboard over from the app. The page's polling sees "from xclip" and moves on to
  // writing its image.
  ASSERT_EQ(corvel_test::run_command("printf 'from xclip' | xclip -selection clipboard -i").status, 0);
  EXPECT_EQ(server.wait_for("read")["r"], json({{"ok", "from xclip"}}));

  EXPECT_EQ(server.wait_for("wrote-image")["r"], json({{"ok", nullptr}}));
  const fs::path out = home.path() / "from-page.png";
  // The page handed over raw RGBA values, and the other program asks for the same image as a PNG.
  ASSERT_EQ(corvel_test::run_command("xclip -selection clipboard -t image/png -o > '" + out.string() + "'").status, 0);
  GdkPixbuf* copied = gdk_pixbuf_new_from_file(out.c_str(), nullptr);
  // The next lines read from the image, so a file that did not load has to stop the test.
  ASSERT_TRUE(copied);
  EXPECT_EQ(gdk_pixbuf_get_width(copied), 2);
  EXPECT_EQ(gdk_pixbuf_get_height(copied), 1);
  const guchar* pixels = gdk_pixbuf_read_pixels(copied);
  // Two pixels of four bytes make the 8 compared. The alpha of 128 in the second shows that
  // transparency survives the PNG. The vector copies the bytes, which belong to `copied`, before
  // it is released.
  EXPECT_EQ(std::vector<int>(pixels, pixels + 8), (std::vector<int>{255, 0, 0, 255, 0, 0, 255, 128}));
  g_object_unref(copied);

  // Replaces the page's own image. Until then the page keeps reading a width of 2 and polls again.
  ASSERT_EQ(corvel_test::run_command("xclip -selection clipboard -t image/png -i '" + png.string() + "'").status, 0);
  const json image = server.wait_for("read-image");
  EXPECT_EQ(image["size"], json({{"ok", {{"width", 3}, {"height", 2}}}}));
  // The first pixel comes back byte for byte as filled, with the colours not multiplied by the
  // alpha.
  EXPECT_EQ(image["first"], json({0x11, 0x22, 0x33, 0x44}));

  const json bad = server.wait_for("bad")["r"];
  // 2 x 1 pixels of 4 bytes need 8, and the page gave 3.
  EXPECT_NE(bad[0]["error"].get<std::string>().find("3 bytes of pixels, but 2 x 1 RGBA pixels need 8"), std::string::npos)
      << bad.dump();
  // 16385 is one over the limit. The empty pixel list of that call is wrong as well, but the error
  // is about the side.
  EXPECT_NE(bad[1]["error"].get<std::string>().find("1 to 16384 pixels per side"), std::string::npos) << bad.dump();
  EXPECT_NE(bad[2]["error"].get<std::string>().find("missing required key text"), std::string::npos) << bad.dump();
  EXPECT_EQ(server.wait_for("cleared")["r"], json({{"ok", nullptr}}));
  // With the clipboard cleared there is no text to hand out, so xclip ends with a failure status.
  EXPECT_NE(corvel_test::run_command("xclip -selection clipboard -o").status, 0);
}

TEST_F(DesktopPlugins, OpenerHandsOnListedSchemesAndPathsInsideItsScopes) {
  std::ofstream(home.path() / "shared/doc.txt") << "shared";
  // Lies under `shared`, yet in the part the access list takes out again.
  std::ofstream(home.path() / "shared/private/secret.txt") << "secret";
  std::ofstream(home.path() / "outside.txt") << "outside";
  // The link's own path is inside the scope and its target is not, so a check of the path text
  // alone would let it through.
  fs::create_symlink(home.path() / "outside.txt", home.path() / "shared/link.txt");
  // The allowed calls are reported first and the refused ones after, so that the record can be
  // compared before and after the refusals.
  auto app = open(R"(
    (async () => {
      const O = (cmd, args) => call('opener', cmd, args);
      report({kind: 'opened', r: [
        await O('open_url', {url: 'https://example.com/a%20b?q=1&r=%C3%A9#part'}),
        await O('open_url', {url: 'corvel-test:/callback?code=7'}),
        await O('open_path', {path: HOME + '/shared/doc.txt'}),
        await O('reveal', {path: HOME + '/shared/doc.txt'}),
      ]});
      report({kind: 'refused', r: [
        await O('open_url', {url: 'ftp://example.com/file'}),
        await O('open_url', {url: 'javascript:alert(1)'}),
        await O('open_url', {url: 'file:///etc/passwd'}),
        await O('open_url', {url: 'not an address'}),
        await O('open_path', {path: HOME + '/shared/private/secret.txt'}),
        await O('open_path', {path: HOME + '/outside.txt'}),
        await O('open_path', {path: HOME + '/shared/../outside.txt'}),
        await O('open_path', {path: HOME + '/shared/link.txt'}),
        await O('open_path', {path: 'shared/doc.txt'}),
        await O('reveal', {path: '/etc'}),
      ]});
    })();
  )");
  const json opened_answers = server.wait_for("opened")["r"];
  // Null only says that the item was handed on. What the desktop received is checked in the record
  // below.
  for (const json& answer : opened_answers) EXPECT_EQ(answer, json({{"ok", nullptr}})) << opened_answers.dump();
  // Without a file manager on the bus, revealing opens the folder that holds the file. Each
  // handler is a process of its own, so their lines come in any order.
  EXPECT_EQ(lines(handled(4)), (std::set<std::string>{"https://example.com/a%20b?q=1&r=%C3%A9#part",
                                                      "corvel-test:/callback?code=7", home.str() + "/shared/doc.txt",
                                                      home.str() + "/shared"}));
  // The ten refusals cover the scheme list, an unreadable address, the excluded folder, a file
  // outside, the same file through `..` and through the link, a relative path, and a reveal
  // outside the scopes.
  const json refused = server.wait_for("refused")["r"];
  // In the order of the calls, read across the rows. The `..` path and the link both end in
  // "outside the scopes", which shows that a path is judged by where it leads.
  const char* expected[] = {
      "the scheme \"ftp\" is not one the application opens", "the scheme \"javascript\"",
      "the scheme \"file\"",                                  "not an address",
      "outside the scopes",                                    "outside the scopes",
      "outside the scopes",                                    "outside the scopes",
      "not absolute",                                          "outside the scopes",
  };
  ASSERT_EQ(refused.size(), std::size(expected)) << refused.dump();
  for (size_t i = 0; i < refused.size(); ++i) {
    // Stops at the first call that was wrongly allowed, before its missing `error` is read.
    ASSERT_TRUE(refused[i].contains("error")) << i << ": " << refused[i].dump();
    EXPECT_NE(refused[i]["error"].get<std::string>().find(expected[i]), std::string::npos) << refused[i].dump();
  }
  EXPECT_EQ(read_file(opened), handled(4));  // nothing refused reached the desktop
}

TEST_F(DesktopPlugins, PagesTheAccessListDoesNotAdmitAreRefusedEveryCommand) {
  const std::string url = server.url("/");
  // Both windows belong to one app. `main` loads a page with an empty script, while `side` loads
  // "/", where `open` puts the script that tries the commands.
  const std::string windows =
      json::array({{{"label", "main"}, {"url", server.url("/main")}, {"title", "Admitted"}},
                   {{"label", "side"}, {"url", url}, {"title", "Not admitted"}}})
          .dump();
  // `open` only registers "/", so the page of the admitted window has to be set up here, before
  // the app starts.
  server.page("/main", corvel_test::test_page("", "", "main"));
  // The commands get empty arguments on purpose of the check: an admitted `write_text` with {}
  // complains of a missing key, so the access error shows that the refusal comes before the
  // arguments are read.
  auto app = open(R"(
    (async () => {
      const commands = {dialog: ['open', 'save', 'message', 'ask'],
                        clipboard: ['read_text', 'write_text', 'read_image', 'write_image', 'clear'],
                        opener: ['open_url', 'open_path', 'reveal']};
      const out = [];
      for (const [plugin, names] of Object.entries(commands)) {
        for (const name of names) out.push([plugin + '|' + name, await call(plugin, name, {})]);
      }
      report({kind: 'refused', out});
    })();
  )", windows);
  const json out = server.wait_for("refused")["out"];
  // Four dialog, five clipboard and three opener commands.
  ASSERT_EQ(out.size(), 12u);
  for (const json& item : out) {
    // An item is a pair of the command's short name and its settled answer. The error uses the
    // full name, such as "plugin:dialog|open".
    const std::string command = "plugin:" + item[0].get<std::string>();
    EXPECT_EQ(item[1], json({{"error", "Command " + command + " not allowed by ACL"}})) << item.dump();
  }
  // The refused `open` was called without a title, so no chooser may be up under this one.
  EXPECT_FALSE(x11::find_window("Open File"));
}

}  // namespace
