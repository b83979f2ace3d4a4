// The test application driven as a hostile page would drive it: menus too deep or too wide,
// concurrent menu changes, images, sizes, titles and zoom factors past what the desktop takes,
// arguments in the wrong order of faults, keys given twice, and pop-ups opened by the thousand.
// Each attack has the answer it must get, and after each the main thread must still answer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_driver.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::PageDriver;
using corvel_test::TempDir;
using nlohmann::json;
namespace x11 = corvel_test::x11;

// In the page, besides the driver's `call`, `pause` and `until`:
// `menu(command, args)` rejects with the error text; `win`, `wv` settle window and webview commands;
// `close(rid)` closes a resource; `handler()` is a channel reference; `polled(f, test)` polls f() up
// to 5 s and answers true once test(value) holds, or the last value seen; `viaScheme(command, body)`
// posts a body text a script object cannot hold (a key given twice) and answers the error text or
// the value; `heartbeat()` answers "beat" when the main thread answers a window query in the bound.
constexpr const char* kHostileScript = R"(
  const menu = (command, args = {}) => window.__CORVEL_INTERNALS__.invoke('plugin:menu|' + command, args);
  const win = (command, args = {}) => call('plugin:window|' + command, args);
  const wv = (command, args = {}) => call('plugin:webview|' + command, args);
  const close = (rid) => window.__CORVEL_INTERNALS__.invoke('plugin:resources|close', {rid});
  const handler = () => '__CHANNEL__:' + window.__CORVEL_INTERNALS__.transformCallback(() => {});
  const polled = async (f, test) => {
    let last;
    for (let i = 0; i < 250; i++) {
      last = await f();
      if (test(last)) return true;
      await new Promise((r) => setTimeout(r, 20));
    }
    return 'last seen ' + JSON.stringify(last);
  };
  let invokeKey = null;
  const realFetch = window.fetch;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) invokeKey = new Headers(init.headers).get('Corvel-Invoke-Key') || invokeKey;
    return realFetch(url, init);
  };
  const viaScheme = async (command, body) => {
    await win('title');  // learns the key
    const response = await realFetch('ipc://localhost/' + encodeURIComponent(command), {method: 'POST', body,
      headers: {'Content-Type': 'application/json', 'Corvel-Callback': '1', 'Corvel-Error': '2',
                'Corvel-Invoke-Key': invokeKey}});
    return JSON.parse(await response.text());
  };
  const heartbeat = () => Promise.race([
    window.__CORVEL_INTERNALS__.invoke('plugin:window|is_visible').then(() => 'beat'),
    new Promise((r) => setTimeout(() => r('no answer within HEARTBEAT ms'), HEARTBEAT))]);
)";

// A liveness bound, not a speed measure: the attacks below froze the main thread for tens of
// seconds or ended the process.
constexpr int kHeartbeatMs = 2000;

// Puts the bound from `kHeartbeatMs` into the page script, which names it twice: in the timer and
// in the text of the failed answer. The search is case-sensitive, so the function name `heartbeat`
// is left alone.
std::string hostile_script() {
  std::string script = kHostileScript;
  // Starts over from the front after each replacement and ends because the digits put in do not
  // contain the word. The 9 is the length of `HEARTBEAT`; another placeholder needs another
  // length.
  for (size_t at; (at = script.find("HEARTBEAT")) != std::string::npos;) {
    script.replace(at, 9, std::to_string(kHeartbeatMs));
  }
  return script;
}

// GoogleTest builds a new fixture for each test, so no window or menu passes from one test to the
// next. The members go in reverse order: the process first, then the data directory and the server
// it uses.
class HostilePage : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;
  std::unique_ptr<AppProcess> app;

  // Also runs after a failed ASSERT has left the test body early, so a process that still has
  // windows or pop-ups open does not outlive its test.
  void TearDown() override {
    if (app) app->terminate();
  }

  // `title` and `body` belong to the page; the native window is found as `Corvel Test` whatever is
  // passed here. `env` is taken by value and gains two entries, which replace those a caller might
  // give under the same names.
  void open(const std::string& title, const std::string& body = "", std::map<std::string, std::string> env = {}) {
    server.page("/", corvel_test::driven_page(title, body, hostile_script()));
    server.page("/related", corvel_test::test_page("", "", "Pop-up"));
    env["CORVEL_TEST_URL"] = server.url("/");
    env["XDG_DATA_HOME"] = data.str();
    app = std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY, env);
  }
};

// Each side is 2^31, one more than a signed 32-bit integer holds. At four bytes a pixel the image
// needs 2^31 * 2^31 * 4 = 2^64 bytes, which wraps to 0 in 64-bit arithmetic and would then match
// the empty `rgba`. The size has to be refused before such a product is compared.
constexpr const char* kHuge = "{rgba: [], width: 2147483648, height: 2147483648}";

// One row of the table: a JavaScript expression and the value it must settle to. Rows share one
// page and one window, so a row that changes the size, zoom or menus leaves that change to the
// rows after it unless it undoes it.
struct Attack {
  const char* name;
  std::string expression;  // settles to the value compared with `answer`
  // The bare settled value; the test wraps it in an object under `ok`. A refused `win` or `wv`
  // command settles to an object with `error`, so its row expects that object inside `ok`, while
  // `menu` rejects and its rows catch the error text itself. In nlohmann::json a brace list of
  // pairs that begin with a string makes an object; `json::array` forces an array.
  json answer;
};

// The order of rows counts. The app menu row expects exactly one null, the answer to the first
// installation, so no earlier row may install an app menu; the other 159 of its 160 answers name
// distinct replaced menus. The row after it creates windows under the menu it left installed. The
// row with the 16 MiB title expects `Corvel Test` afterwards, so no earlier row may change the
// title.
std::vector<Attack> attacks() {
  const std::string huge = kHuge;
  // Only the expression travels in the row; the page builds the text itself. 16 * 1024 * 1024 is
  // 16777216, and as `t` is one byte in UTF-8 that is the byte count the refusal names.
  const std::string big_title = "'t'.repeat(16 * 1024 * 1024)";
  // Depth counts the top submenu as level 1: 31 appends below it reach 32 levels and the next
  // append is the first to fail, hence `levels` 31. The row at the limit nests 31 submenus in
  // `Deep`, again 32. The payload row nests 40 and also checks that the refused insert left the
  // menu empty. The rows for 3e9 and 2^32 + 100 go back to a width of 800 first, so that reaching
  // `screen.width` shows the new request at work and not the result of the row before.
  return {
      // Menus.
      {"a submenu chain nested one level per call stops at the depth limit and is released",
       R"((async () => {
         const [top] = await menu('new', {kind: 'Submenu', options: {text: 'top'}, handler: handler()});
         let at = top, levels = 0, error = null;
         for (; levels < 40000; levels++) {
           const [next] = await menu('new', {kind: 'Submenu', options: {text: 'next'}, handler: handler()});
           try {
             await menu('append', {rid: at, kind: 'Submenu', items: [[next, 'Submenu']]});
           } catch (e) {
             error = e;
             break;
           }
           // Held by its parent alone, each level goes with the top.
           if (at !== top) await close(at);
           at = next;
         }
         await close(top);
         return {levels, error};
       })())",
       {{"levels", 31}, {"error", "menu error: submenus nest at most 32 levels deep"}}},
      {"a submenu nested too deep in one payload is refused at `new` and `insert`",
       R"((async () => {
         let items = [];
         for (let i = 0; i < 40; i++) items = [{text: 'level ' + i, items}];
         const [rid] = await menu('new', {kind: 'Menu', handler: handler()});
         const atNew = await menu('new', {kind: 'Submenu', options: {text: 'deep', items}, handler: handler()})
             .catch((e) => e);
         const atInsert = await menu('insert', {rid, kind: 'Menu', position: 0, items}).catch((e) => e);
         return {atNew, atInsert, left: (await menu('items', {rid, kind: 'Menu'})).length};
       })())",
       {{"atNew", "menu error: submenus nest at most 32 levels deep"},
        {"atInsert", "menu error: submenus nest at most 32 levels deep"},
        {"left", 0}}},
      {"a submenu chain at the depth limit shows as window menu and pops up",
       R"((async () => {
         let items = [];
         for (let i = 0; i < 31; i++) items = [{text: 'level ' + i, items}];
         const [rid] = await menu('new', {kind: 'Menu', options: {items: [{text: 'Deep', items}]}, handler: handler()});
         await menu('set_as_window_menu', {rid});
         await menu('popup', {rid, kind: 'Menu', at: {Logical: {x: 5, y: 5}}});
         return heartbeat();
       })())",
       "beat"},
      {"a submenu of 50,000 items shows in a window menu",
       R"((async () => {
         const items = Array.from({length: 50000}, (_, i) => ({text: 'item ' + i}));
         const [rid] = await menu('new', {kind: 'Menu', options: {items: [{text: 'Many', items}]}, handler: handler()});
         await menu('set_as_window_menu', {rid});
         const beat = await heartbeat();
         const [empty] = await menu('new', {kind: 'Menu', handler: handler()});
         await menu('set_as_window_menu', {rid: empty});
         return beat;
       })())",
       "beat"},
      {"concurrent app menu changes each answer the menu they replaced",
       R"((async () => {
         const menus = [];
         for (let i = 0; i < 160; i++) menus.push(await menu('new', {kind: 'Menu', handler: handler()}));
         const answers = [];
         for (let round = 0; round < 20; round++) {
           await Promise.all(menus.slice(round * 8, round * 8 + 8).map(([rid]) =>
               menu('set_as_app_menu', {rid}).then((previous) => answers.push(previous && previous[1]))));
         }
         const replaced = answers.filter((id) => id !== null);
         const installed = new Set(menus.map(([, id]) => id));
         return {nulls: answers.length - replaced.length, distinct: new Set(replaced).size,
                 allInstalled: replaced.every((id) => installed.has(id))};
       })())",
       {{"nulls", 1}, {"distinct", 159}, {"allInstalled", true}}},
      {"windows created and destroyed at once under an app menu",
       R"((async () => {
         for (let i = 0; i < 15; i++) {
           await win('create', {options: {label: 'brief-' + i, title: 'Brief'}});
           await win('destroy', {label: 'brief-' + i});
         }
         return heartbeat();
       })())",
       "beat"},
      // Images.
      {"a window icon whose size overflows is refused", "win('set_icon', {value: " + huge + "})",
       {{"error", "runtime error: invalid icon: a 2147483648x2147483648 image is larger than GDK can make"}}},
      {"a menu icon whose size overflows is refused",
       "menu('new', {kind: 'Icon', options: {text: 'i', icon: " + huge + "}, handler: handler()}).catch((e) => e)",
       "invalid icon: a 2147483648x2147483648 image is larger than GDK can make"},
      {"an About icon whose size overflows is refused",
       "menu('new', {kind: 'Predefined', options: {item: {About: {icon: " + huge +
           "}}}, handler: handler()}).catch((e) => e)",
       "invalid icon: a 2147483648x2147483648 image is larger than GDK can make"},
      {"an icon of 65536 x 65536 without its pixels is refused",
       "win('set_icon', {value: {rgba: [], width: 65536, height: 65536}})",
       {{"error", "runtime error: invalid icon: RGBA buffer has 0 bytes but a 65536x65536 image needs 17179869184"}}},
      // Sizes, positions and zoom.
      {"a logical width of 1e300 makes a window as wide as the desktop",
       R"((async () => {
         await win('set_size', {value: {Logical: {width: 1e300, height: 600}}});
         return polled(() => win('inner_size'), (s) => s.ok && s.ok.width === screen.width);
       })())",
       true},
      {"a physical width of 3e9 too",
       R"((async () => {
         await win('set_size', {value: {Logical: {width: 800, height: 600}}});
         await polled(() => win('inner_size'), (s) => s.ok && s.ok.width === 800);
         await win('set_size', {value: {Physical: {width: 3e9, height: 600}}});
         return polled(() => win('inner_size'), (s) => s.ok && s.ok.width === screen.width);
       })())",
       true},
      {"a width of 2^32 + 100 does not wrap to 100",
       R"((async () => {
         await win('set_size', {value: {Logical: {width: 800, height: 600}}});
         await polled(() => win('inner_size'), (s) => s.ok && s.ok.width === 800);
         await win('set_size', {value: {Logical: {width: 4294967396, height: 600}}});
         return polled(() => win('inner_size'), (s) => s.ok && s.ok.width === screen.width);
       })())",
       true},
      {"a width of 70,000 leaves the window working",
       R"((async () => {
         await win('set_size', {value: {Logical: {width: 70000, height: 600}}});
         const wide = await polled(() => win('inner_size'), (s) => s.ok && s.ok.width === screen.width);
         await win('set_size', {value: {Logical: {width: 800, height: 600}}});
         const back = await polled(() => win('inner_size'), (s) => s.ok && s.ok.width === 800);
         return {wide, back};
       })())",
       {{"wide", true}, {"back", true}}},
      {"positions past the int range", R"((async () => [
         await win('set_position', {value: {Logical: {x: 1e300, y: -1e300}}}),
         await win('set_cursor_position', {value: {Physical: {x: 2147483647, y: 2147483647}}}),
         await win('set_min_size', {value: {Logical: {width: 1e300, height: 1e300}}}),
         await win('set_min_size', {value: null}),
         await win('set_position', {value: {Logical: {x: 0, y: 0}}}),
         await win('set_size', {value: {Logical: {width: 800, height: 600}}}),
         await polled(() => win('inner_size'), (s) => s.ok && s.ok.width === 800),
       ])())",
       json::array({{{"ok", nullptr}}, {{"ok", nullptr}}, {{"ok", nullptr}}, {{"ok", nullptr}}, {{"ok", nullptr}},
                    {{"ok", nullptr}}, true})},
      {"zoom factors that are not finite and positive are refused",
       "(async () => [await wv('set_webview_zoom', {value: 0}), await wv('set_webview_zoom', {value: -1})])()",
       json::array({{{"error", "invalid args `value` for command `set_webview_zoom`: invalid value: a zoom factor is "
                               "a finite number greater than 0, found 0"}},
                    {{"error", "invalid args `value` for command `set_webview_zoom`: invalid value: a zoom factor is "
                               "a finite number greater than 0, found -1"}}})},
      {"a zoom factor of 1e308 is bounded, and the page keeps a width",
       R"((async () => {
         const set = await wv('set_webview_zoom', {value: 1e308});
         const zoomed = await polled(() => innerWidth, (w) => w > 0 && w < 200);
         await wv('set_webview_zoom', {value: 1});
         const back = await polled(() => innerWidth, (w) => w >= 700);
         return {set, zoomed, back};
       })())",
       {{"set", {{"ok", nullptr}}}, {"zoomed", true}, {"back", true}}},
      // Titles.
      {"a title of 16 MiB is refused and the process lives on",
       "(async () => [await win('set_title', {value: " + big_title + "}), (await win('title')).ok])()",
       json::array({{{"error", "invalid args `value` for command `set_title`: invalid value: a window title holds at "
                               "most 65536 bytes, found 16777216"}},
                    "Corvel Test"})},
      {"a title with a NUL is refused", "win('set_title', {value: 'before\\u0000after'})",
       {{"error", "invalid args `value` for command `set_title`: invalid value: a window title cannot hold a NUL "
                  "character"}}},
      {"a new window with a title of 16 MiB is refused",
       "(async () => [await win('create', {options: {label: 'long', title: " + big_title +
           "}}), await wv('create_webview_window', {options: {label: 'long2', title: 'x\\u0000'}})])()",
       json::array({{{"error", "invalid args `options` for command `create`: invalid value: a window title holds at "
                               "most 65536 bytes, found 16777216"}},
                    {{"error", "invalid args `options` for command `create_webview_window`: invalid value: a window "
                               "title cannot hold a NUL character"}}})},
      // Order of answers and of faults.
      {"webview references keep their key order",
       "(async () => Object.keys((await wv('get_all_webviews')).ok[0]))()", json::array({"window_label", "label"})},
      {"a webview command reports its bad argument before an unknown label",
       "(async () => [await wv('set_webview_zoom', {label: 'nobody'}), await wv('set_webview_size', {label: "
       "'nobody', value: 3}), await wv('set_webview_zoom', {label: 'nobody', value: 1})])()",
       json::array({{{"error", "invalid args `value` for command `set_webview_zoom`: command set_webview_zoom "
                               "missing required key value"}},
                    {{"error", "invalid args `value` for command `set_webview_size`: invalid type: integer `3`, "
                               "expected enum Size"}},
                    {{"error", "webview not found"}}})},
      {"a key given twice inside a nested value is refused",
       R"((async () => [
         await viaScheme('plugin:window|set_size', '{"value":{"Logical":{"width":700,"width":710,"height":500}}}'),
         await viaScheme('plugin:window|set_min_size', '{"value":{"Logical":{"width":1,"height":2,"height":3}}}'),
         await viaScheme('plugin:webview|set_webview_position', '{"value":{"Physical":{"x":1,"y":2},"Physical":{"x":1,"y":2}}}'),
         await viaScheme('plugin:window|set_size', '{"value":{"Logical":{"width":700,"height":500}}}'),
       ])())",
       json::array({"invalid args `value` for command `set_size`: duplicate field `width`",
                    "invalid args `value` for command `set_min_size`: duplicate field `height`",
                    "invalid args `value` for command `set_webview_position`: duplicate field `Physical`", nullptr})},
  };
}

TEST_F(HostilePage, EveryAttackGetsItsAnswerAndTheMainThreadStillAnswers) {
  open("Hostile");
  x11::wait_for_window("Corvel Test");
  PageDriver page(server, "main");
  // Where the unread part of the log begins. Starting from the present length keeps messages from
  // startup out of the first row's share.
  size_t seen = app->err().size();
  for (const Attack& attack : attacks()) {
    SCOPED_TRACE(attack.name);
    std::printf("attack: %s\n", attack.name);
    std::fflush(stdout);
    json got = page.run(attack.expression);
    got.erase("kind");
    EXPECT_EQ(got, json({{"ok", attack.answer}})) << attack.name;
    ASSERT_TRUE(app->running()) << attack.name << " ended the process: " << app->err();
    // Asked after the row has settled, since a command can answer and still leave work behind on
    // the main thread. The page's own timer bounds the wait, so a stall shows up as the text `no
    // answer within 2000 ms`.
    EXPECT_EQ(page.value("heartbeat()"), "beat") << "after " << attack.name;
    // Refused and bounded, the attack warns about nothing.
    std::string logged = app->err().substr(seen);
    // Moves on by the amount just examined, not to the log's current length, so text that arrived
    // in between is left for the next row. With 120 bytes seen and 30 new ones, the next row
    // starts at 150.
    seen += logged.size();
    // GLib writes the log domain before the level, as in `Gtk-WARNING`, so the hyphen finds
    // warnings of the libraries without tripping over the bare word in other output.
    EXPECT_EQ(logged.find("-WARNING"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("-CRITICAL"), std::string::npos) << logged;
    // With its quotes the word occurs only in the row that calls the `popup` menu command. The
    // picture is compared with nothing; its path is printed for a person to look at.
    if (attack.expression.find("'popup'") != std::string::npos) {
      std::string shot = ::testing::TempDir() + "hostile_popup.png";
      x11::screenshot(shot);
      std::printf("popped up: %s\n", shot.c_str());
    }
  }
  // The normal paths above warn about nothing.
  app->terminate();
  app->wait();
  // These three look through the whole log, including the startup part that the loop skipped, and
  // match the phrase at whatever level it was logged.
  EXPECT_EQ(app->err().find("no trigger event"), std::string::npos) << app->err();
  EXPECT_EQ(app->err().find("cannot show the menu bar"), std::string::npos) << app->err();
  EXPECT_EQ(app->err().find("Native Windows wider or taller"), std::string::npos) << app->err();
}

// The button opens a thousand pop-ups on its first click and one on every later click.
TEST_F(HostilePage, OneClickOpensOnePopupAndAPageKeepsAtMostTwentyOpen) {
  // The button's place is fixed because the click is aimed by coordinates: its centre is 300 + 120
  // / 2 = 360 across and 300 + 60 / 2 = 330 down, and these must change together with the click.
  // `opened` counts the calls that returned a window; `window.open` gives null when refused. The
  // click number in `kind` lets each answer be waited for on its own.
  open("Pop-ups", R"(<button id="b" style="position:fixed;left:300px;top:300px;width:120px;height:60px">Open</button>
    <script>
      let clicks = 0;
      document.getElementById('b').onclick = () => {
        const tries = clicks++ === 0 ? 1000 : 1;
        let opened = 0;
        for (let i = 0; i < tries; i++) {
          if (window.open('/related?' + clicks + '-' + i, '', 'width=40,height=40')) opened++;
        }
        report({kind: 'click-' + clicks, opened});
      };
    </script>)",
       {{"CORVEL_TEST_SCENARIO", "navigation-policy"}});
  unsigned long window = x11::wait_for_window("Corvel Test").id;
  PageDriver page(server, "main");
  // A click sent before the button exists would be lost, and no report would come.
  page.value("until(() => document.getElementById('b'))");
  auto click = [&] {
    // Goes through the X server because a click made by script is no user gesture, and the pop-up
    // rule turns on gestures. The position is relative to the window, and the short sleep lets the
    // pointer arrive before the button is pressed.
    x11::xdotool("mousemove --window " + std::to_string(window) + " 360 330 sleep 0.1 click 1");
  };
  // The answer to click n; fails naming it and what the application said meanwhile.
  auto clicked = [&](int n) {
    click();
    // The application writes a line for each of the thousand requests: read it meanwhile.
    std::optional<json> report;
    // 300 waits of 100 ms make the 30 s named in the failure. Short waits let the loop notice soon
    // when the process has ended.
    for (int waited = 0; !report && waited < 300 && app->running(); ++waited) {
      report = server.wait_for("click-" + std::to_string(n), std::chrono::milliseconds(100));
    }
    if (!report) {
      x11::screenshot(::testing::TempDir() + "hostile_popups.png");
      ADD_FAILURE() << "no answer to click " << n << " within 30 s; the application said: " << app->out();
      // GoogleTest's fatal assertions need a function returning void, so the lambda records the
      // failure and returns a number that spoils the sum: later clicks add at most one each, so
      // after -1000 the total cannot come back to 20.
      return -1000;
    }
    return (*report)["opened"].get<int>();
  };
  ASSERT_EQ(clicked(1), 1) << "a gesture admits one pop-up";
  int opened = 1;
  // 23 more clicks with one request each. Clicks 2 to 20 bring the count to 1 + 19 = 20 and the
  // last four must add 0. The test closes no pop-up in between, which is what lets the sum stand
  // for those open.
  for (int n = 2; n <= 24; ++n) opened += clicked(n);
  EXPECT_EQ(opened, 20) << "a page keeps at most 20 pop-ups open";
  // A second count, taken from the application instead of the page: the 20 pop-ups and `main` make
  // 21.
  json registered = page.value("window.__CORVEL_INTERNALS__.invoke('plugin:test|registered')");
  EXPECT_EQ(registered["webviews"].size(), 21u) << registered;
  EXPECT_EQ(page.value("heartbeat()"), "beat");
}


// The most memory the process has held so far, in KiB: the kernel's high-water mark.
size_t peak_rss_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // `rfind` with position 0 compares the start of the line only. The label is 6 characters long;
    // `stoul` skips the blanks after it and stops at the unit, so `VmHWM:   204800 kB` gives
    // 204800.
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6));
  }
  ADD_FAILURE() << "no VmHWM in /proc/" << pid << "/status";
  return 0;
}

// A page asking for the largest window and webview a native window takes gets the desktop's
// size, and the process's peak memory stays near a normal window's.
TEST_F(HostilePage, TheLargestSizeAPageCanAskCostsWhatTheDesktopDoes) {
  open("Hostile");
  x11::wait_for_window("Corvel Test");
  PageDriver page(server, "main");
  // The second frame callback can run only after the frame that the first belongs to, so the page
  // has had a frame to draw by the time this settles.
  const std::string drawn = "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))";
  EXPECT_EQ(page.value(drawn), true);
  // Taken after a drawn frame, so that the buffers of the normal window are in the baseline and
  // not counted as growth.
  const size_t normal = peak_rss_kib(app->pid());
  // The window goes first, so the webview is asked for the same size inside a window that has
  // already been given the desktop's. Each `polled` settles to true or to the text of the last
  // value seen, so a miss shows the size it reached in the failed comparison.
  json sized = page.value(R"((async () => {
    await win('set_size', {value: {Physical: {width: 16383, height: 16383}}});
    const window = await polled(() => win('inner_size'),
                                (s) => s.ok && s.ok.width === screen.width && s.ok.height === screen.height);
    await wv('set_webview_size', {value: {Physical: {width: 16383, height: 16383}}});
    const webview = await polled(() => Promise.resolve([innerWidth, innerHeight]),
                                 ([w, h]) => w === screen.width && h === screen.height);
    return {window, webview};
  })())");
  EXPECT_EQ(sized, (json{{"window", true}, {"webview", true}}));
  EXPECT_EQ(page.value(drawn), true);
  EXPECT_EQ(page.value("heartbeat()"), "beat");
  // The mark does not come down when memory is freed, so a short peak during the resize is still
  // in this reading. It covers the process of `app->pid()` alone, not its children.
  const size_t asked = peak_rss_kib(app->pid());
  std::printf("peak RSS of the UI process: %zu MiB with its normal window, %zu MiB after a 16383 x 16383 request\n",
              normal / 1024, asked / 1024);
  // Both figures are in KiB, so the allowance of 150 * 1024 is 150 MiB. A single 16383 x 16383
  // surface at four bytes a pixel takes 1073610756 bytes, almost 1024 MiB, so filling even one at
  // the size asked for goes well past it.
  EXPECT_LT(asked, normal + 150 * 1024) << "the peak grew by " << (asked - normal) / 1024 << " MiB";
}

}  // namespace
