// The window command set end to end: page scripts of the test application call it under a real
// window manager (openbox), and the test checks what the commands answer and what the window
// manager sees.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/app_process.h"
#include "tests/support/desktop.h"
#include "tests/support/loopback_server.h"
#include "tests/support/page_driver.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::PageDriver;
using corvel_test::TempDir;
using nlohmann::json;
namespace x11 = corvel_test::x11;

// Keeps the names of the drag-region commands the page sends, as the scheme requests carry them.
constexpr const char* kRecordInvokes = R"(
  const sent = [];
  const dragCommands = () => sent.filter((c) => c.includes('drag') || c.includes('toggle'));
  const realFetch = window.fetch;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) sent.push(decodeURIComponent(String(url).split('/').pop()));
    return realFetch(url, init);
  };
)";

// The page runs no script of its own test; the test body sends it expressions through a
// `PageDriver` and uses the values that come back. What the commands answer is then compared with
// what the X server holds for the same window.
class WindowCommands : public ::testing::Test {
 protected:
  LoopbackServer server;
  TempDir data;
  // Declared last so that it is destroyed first, while the server and the data directory it uses
  // still exist.
  std::unique_ptr<AppProcess> app;

  void TearDown() override {
    // This also runs after a failed assertion has left the test body early. The pointer is empty
    // when a test was skipped before it opened a window.
    if (app) app->terminate();
  }

  // Opens the windows (window options JSON, each loading the driven page) and waits for `title`.
  unsigned long open(const std::string& windows_json, const std::string& title) {
    // The page has to be registered with the server before this line, since the windows load it as
    // soon as they open.
    app = std::make_unique<AppProcess>(CORVEL_TEST_APP_BINARY,
                                       std::map<std::string, std::string>{{"CORVEL_TEST_WINDOWS", windows_json},
                                                                          {"XDG_DATA_HOME", data.str()}});
    if (corvel_test::wayland_lane()) {
      // No X11 window to name; the window is there once a screen reader sees it.
      auto seen = corvel_test::atspi(app->pid(), {"find", "frame", title});
      // An `ASSERT_` macro returns without a value and would not compile in a function that
      // returns one, so a missing window is recorded here and the test goes on.
      EXPECT_EQ(seen.status, 0) << seen.output;
      // Zero is not a window id. Tests that pass the id to an `x11` function therefore skip on
      // Wayland at their start.
      return 0;
    }
    return x11::wait_for_window(title).id;
  }

  // `extra_options` is pasted in right after the url, so it has to be empty or begin with a comma,
  // as in `, "resizable": false`.
  unsigned long open_main(const std::string& extra_options = "") {
    return open(R"([{"label": "main", "title": "Windows", "url": ")" + server.url("/") + "\"" + extra_options +
                    "}]",
                "Windows");
  }

  // A window command's settled answer: {"ok": value} or {"error": text}.
  static json command(PageDriver& page, const std::string& name, const std::string& args = "{}") {
    // `args` is pasted in as script source and not as JSON, so unquoted keys and single-quoted
    // strings are fine.
    return page.value("call('plugin:window|" + name + "', " + args + ")");
  }
  // A failed command returns null here, and so does a command whose proper answer is null.
  // Comparing the result with `json()` would not tell them apart; the expectation inside does.
  static json ok(PageDriver& page, const std::string& name, const std::string& args = "{}") {
    json answer = command(page, name, args);
    EXPECT_TRUE(answer.contains("ok")) << name << " " << args << ": " << answer.dump();
    return answer.value("ok", json());
  }
  // Waits until what the window manager sees passes `done`, letting the page run meanwhile.
  template <class Probe, class Done>
  static void seen(PageDriver& page, const std::string& what, Probe probe, Done done) {
    // Between two probes a short pause is evaluated in the page, which also keeps the driver's
    // exchange with it going.
    corvel_test::eventually(what, probe, done, [&] { page.value("pause(20)"); });
  }
  // Waits until the command answers `expected` (compared as the page writes JSON: 1, not 1.0).
  static void wait_until(PageDriver& page, const std::string& name, const json& expected,
                         const std::string& args = "{}") {
    // `dump` is applied twice: once to get the JSON text, and once more to turn that text into a
    // quoted script string. The value `dark` becomes "dark" with its quotes, then a literal
    // holding those quotes. Texts are compared, so key order counts: `json` writes keys sorted,
    // height before width, and the answer has to list them the same way.
    page.value("until(() => call('plugin:window|" + name + "', " + args + "), (answer) => JSON.stringify(answer.ok) === " +
               json(expected.dump()).dump() + ")");
  }
};

// A resize is asked for and answered before it has taken effect, so each one is waited for through
// `inner_size` before the X server is asked. The second size differs from the first; with equal
// numbers the wait would end at once and prove nothing.
TEST_F(WindowCommands, SizesInBothUnitsAndTheMinimumBound) {
  CORVEL_SKIP_ON_WAYLAND("reads the size and size hints the X server has for the window");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main();
  PageDriver page(server, "main");

  EXPECT_EQ(ok(page, "set_size", R"({value: {Logical: {width: 700, height: 500}}})"), json());
  wait_until(page, "inner_size", {{"width", 700}, {"height", 500}});
  EXPECT_EQ(x11::size_of(window), (std::pair<int, int>{700, 500}));

  // This takes the other accepted forms together: an empty label for the calling window, physical
  // units, and the size as a list of two numbers instead of named fields.
  EXPECT_EQ(ok(page, "set_size", R"({label: '', value: {Physical: [640, 480]}})"), json());
  wait_until(page, "inner_size", {{"width", 640}, {"height", 480}});
  EXPECT_EQ(x11::size_of(window), (std::pair<int, int>{640, 480}));
  // The outer size includes the frame. How thick that is depends on the window manager's theme, so
  // it is merely required not to be smaller than the inner size.
  json outer = ok(page, "outer_size");
  EXPECT_GE(outer["width"].get<int>(), 640);
  EXPECT_GE(outer["height"].get<int>(), 480);
  EXPECT_TRUE(ok(page, "inner_position").contains("x"));
  // With a scale of 1, logical and physical pixels are the same, which is why the logical 700 by
  // 500 above could be compared directly with the X server's numbers.
  EXPECT_EQ(ok(page, "scale_factor"), 1.0);

  // The bound reaches the window manager as the minimum of the size hints.
  auto hints = [&] { return x11::wait_for_window("Windows"); };
  EXPECT_EQ(ok(page, "set_min_size", R"({value: {Logical: {width: 500, height: 400}}})"), json());
  // The hints are fetched anew for every probe, since the change arrives some time after the
  // command has answered.
  seen(page, "a minimum width of 500 in the size hints", [&] { return hints().min_width; }, [](int w) { return w == 500; });
  // No second wait is needed: the minimum width and height travel in the same property, so once
  // the 500 is there the 400 is as well.
  EXPECT_EQ(hints().min_height, 400);
  EXPECT_EQ(ok(page, "set_min_size", "{value: null}"), json());
  // Null lifts the bound, but the toolkit may still state a small minimum of its own. The test
  // therefore waits for the 500 to go and then asks for something smaller, not for zero.
  seen(page, "a minimum width other than 500 in the size hints", [&] { return hints().min_width; },
       [](int w) { return w != 500; });
  EXPECT_LT(hints().min_width, 500);
  EXPECT_LT(hints().min_height, 400);

  // Refused arguments answer their text and change nothing.
  struct Refusal {
    const char* command;
    const char* args;
    const char* error;
  };
  // The table moves through the stages of reading an argument. A size without a unit has its first
  // key taken for the unit, so `width` is the unknown variant; a list needs two numbers, so
  // `[800]` has length 1; and the well-formed size for `nobody` gets past the parser and fails at
  // the window lookup.
  const Refusal refusals[] = {
      {"set_size", "{value: {width: 800}}",
       "invalid args `value` for command `set_size`: unknown variant `width`, expected `Physical` or `Logical`"},
      {"set_size", "{value: {Physical: {width: 800.5, height: 600}}}",
       "invalid args `value` for command `set_size`: invalid type: floating point `800.5`, expected u32"},
      {"set_size", "{value: {Logical: [800]}}",
       "invalid args `value` for command `set_size`: invalid length 1, expected struct LogicalSize with 2 elements"},
      {"set_size", "{}", "invalid args `value` for command `set_size`: command set_size missing required key value"},
      {"set_size", "{label: 'nobody', value: {Logical: {width: 300, height: 300}}}", "window not found"},
      {"set_cursor_icon", "{value: 5}",
       "invalid args `value` for command `set_cursor_icon`: invalid type: integer `5`, expected a string"},
      {"set_title", "{label: 3, value: 'x'}",
       "invalid args `label` for command `set_title`: invalid type: integer `3`, expected a string"},
      {"set_size_constraints", "{value: {minWidth: {Physical: 1.5}}}",
       "invalid args `value` for command `set_size_constraints`: invalid type: floating point `1.5`, expected i32"},
  };
  for (const Refusal& refusal : refusals) {
    // The whole answer is compared, so the wording is part of what is fixed here.
    EXPECT_EQ(command(page, refusal.command, refusal.args), (json{{"error", refusal.error}})) << refusal.args;
  }
  // Several of the refused calls mention 800 or 300. The size is still the 640 by 480 set earlier,
  // so no part of them was applied before the refusal.
  EXPECT_EQ(ok(page, "inner_size"), (json{{"width", 640}, {"height", 480}}));
  EXPECT_EQ(ok(page, "title"), "Windows");
  EXPECT_EQ(x11::size_of(window), (std::pair<int, int>{640, 480}));
}

TEST_F(WindowCommands, StatesRoundTripAndTheWindowManagerSeesThem) {
  CORVEL_SKIP_ON_WAYLAND("reads the window manager's EWMH state of the window");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main();
  PageDriver page(server, "main");
  // Maximising is two separate states in EWMH, one per direction. A window with just one of them
  // is stretched one way and does not count as maximised, hence the helper below that looks for
  // both.
  const std::set<std::string> maximized{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"};
  auto has_all = [](const std::set<std::string>& state, const std::set<std::string>& wanted) {
    for (const auto& atom : wanted) {
      if (!state.count(atom)) return false;
    }
    return true;
  };

  EXPECT_EQ(ok(page, "is_maximized"), false);
  ok(page, "maximize");
  // The command answers before the window manager has acted. Reading the X state straight after
  // the call could still find the old one, so each change in this test is first awaited through
  // the matching query.
  wait_until(page, "is_maximized", true);
  EXPECT_TRUE(has_all(x11::net_wm_state(window), maximized));
  ok(page, "unmaximize");
  wait_until(page, "is_maximized", false);
  EXPECT_FALSE(x11::net_wm_state(window).count("_NET_WM_STATE_MAXIMIZED_VERT"));

  // The same command is sent twice, so it has to decide by the current state. The wait in between
  // matters: a second toggle sent too early would act on a state that had not changed yet.
  ok(page, "toggle_maximize");
  wait_until(page, "is_maximized", true);
  EXPECT_TRUE(has_all(x11::net_wm_state(window), maximized));
  ok(page, "toggle_maximize");
  wait_until(page, "is_maximized", false);

  ok(page, "set_fullscreen", "{value: true}");
  wait_until(page, "is_fullscreen", true);
  EXPECT_TRUE(x11::net_wm_state(window).count("_NET_WM_STATE_FULLSCREEN"));
  // This is the size of the whole test screen, so neither a frame nor a reserved area has been
  // left out.
  EXPECT_EQ(x11::size_of(window), (std::pair<int, int>{1280, 1024}));
  ok(page, "set_fullscreen", "{value: false}");
  wait_until(page, "is_fullscreen", false);
  EXPECT_FALSE(x11::net_wm_state(window).count("_NET_WM_STATE_FULLSCREEN"));

  EXPECT_EQ(ok(page, "is_decorated"), true);
  // The four numbers are the widths of the frame's sides. This first check shows that the window
  // manager does draw a frame; without it, finding zeros later would mean nothing.
  EXPECT_NE(x11::frame_extents(window), (std::vector<long>{0, 0, 0, 0}));
  ok(page, "set_decorations", "{value: false}");
  wait_until(page, "is_decorated", false);
  // `is_decorated` can turn false before the frame is actually taken away, so the extents get a
  // wait of their own, here and when the frame comes back.
  seen(page, "no frame around the window", [&] { return x11::frame_extents(window); },
       [](const std::vector<long>& extents) { return extents == std::vector<long>{0, 0, 0, 0}; });
  ok(page, "set_decorations", "{value: true}");
  wait_until(page, "is_decorated", true);
  seen(page, "a frame around the window", [&] { return x11::frame_extents(window); },
       [](const std::vector<long>& extents) { return extents != std::vector<long>{0, 0, 0, 0}; });

  ok(page, "set_title", "{value: 'Renamed window'}");
  wait_until(page, "title", "Renamed window");
  // The id is the one from the start, so the title changed on the existing window and no new
  // window took its place.
  EXPECT_EQ(x11::wait_for_window("Renamed window").id, window);

  ok(page, "minimize");
  wait_until(page, "is_minimized", true);
  // `_NET_WM_STATE_HIDDEN` is the state by which EWMH marks a minimised window.
  EXPECT_TRUE(x11::net_wm_state(window).count("_NET_WM_STATE_HIDDEN"));
  ok(page, "unminimize");
  wait_until(page, "is_minimized", false);
  EXPECT_FALSE(x11::net_wm_state(window).count("_NET_WM_STATE_HIDDEN"));
}

// One driver, attached to window `one`, controls both windows: commands without a label act on its
// own window, and `label` reaches the other. The focus is thus given away and taken back by the
// same page, which has to go on answering while it is in the background.
TEST_F(WindowCommands, FocusMovesBetweenTwoWindows) {
  CORVEL_SKIP_ON_WAYLAND("reads the window manager's active window (_NET_ACTIVE_WINDOW)");
  server.page("/", corvel_test::driven_page("Windows"));
  open(R"([{"label": "one", "title": "One", "url": ")" + server.url("/") + R"("},
           {"label": "two", "title": "Two", "url": ")" + server.url("/") + R"(", "x": 400, "y": 300}])",
       "One");
  unsigned long one = x11::wait_for_window("One").id;
  // `open` waited for the title One alone, so the second window may not exist yet and needs its
  // own wait.
  unsigned long two = x11::wait_for_window("Two").id;
  PageDriver page(server, "one");
  EXPECT_EQ(ok(page, "get_all_windows"), (json{"one", "two"}));

  ok(page, "set_focus", "{label: 'two'}");
  wait_until(page, "is_focused", true, "{label: 'two'}");
  // The application's view of the focus and the window manager's are separate facts, so both are
  // checked. The query after this one makes sure that the first window has given the focus up.
  seen(page, "window Two active", [&] { return x11::active_window(); }, [&](unsigned long w) { return w == two; });
  EXPECT_EQ(ok(page, "is_focused"), false);

  ok(page, "set_focus");
  wait_until(page, "is_focused", true);
  seen(page, "window One active", [&] { return x11::active_window(); }, [&](unsigned long w) { return w == one; });
  EXPECT_EQ(ok(page, "is_focused", "{label: 'two'}"), false);
}

// A drag region filling the page, with a plain child and a button inside; a click counter on the button.
constexpr const char* kDragBody = R"html(
  <div id="region" data-corvel-drag-region="deep"
       style="position: fixed; left: 0; top: 0; width: 100%; height: 100%; background: #cde">
    <span id="inner" style="position: absolute; left: 40px; top: 40px">inner</span>
    <button id="button" style="position: absolute; left: 40px; top: 200px; width: 120px; height: 60px"
            onclick="clicks.push(event.detail)">button</button>
  </div>)html";

// The button lies inside a region marked `deep`, so the same double press has to mean two things:
// on the button it is two clicks, on the plain child it maximises the window. The recorded command
// names show whether the page asked for a drag or a toggle, which the final window state alone
// would not reveal.
TEST_F(WindowCommands, DoublePressOnADragRegionTogglesMaximiseAndButtonsStayButtons) {
  CORVEL_SKIP_ON_WAYLAND("clicks at X11 window coordinates and reads EWMH state");
  server.page("/", corvel_test::driven_page("Windows", kDragBody, std::string(kRecordInvokes) + "const clicks = [];"));
  unsigned long window = open_main(R"(, "x": 100, "y": 100, "width": 600, "height": 500)");
  PageDriver page(server, "main");
  // The positions below are read from the elements, so they have to exist first.
  page.value("until(() => document.getElementById('button'))");

  // The page's coordinates on the screen, from the window's client origin.
  json origin = ok(page, "inner_position");
  // This gives the centre of an element in screen coordinates, as text for `xdotool`. The button
  // starts at 40, 200 and measures 120 by 60, so its centre is 100, 230 in the page; with the
  // client area at 101, 120 the result is 201 350. Adding page pixels to screen pixels works
  // because the scale is 1.
  auto at = [&](const char* id) {
    json box = page.value("(() => { const r = document.getElementById('" + std::string(id) +
                          "').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");
    return std::to_string(origin["x"].get<int>() + box[0].get<int>()) + " " +
           std::to_string(origin["y"].get<int>() + box[1].get<int>());
  };
  // Both points are worked out while the window is in its first place. They do not hold once it is
  // maximised, which is why the last double press uses a fixed point.
  const std::string inner = at("inner");
  const std::string button = at("button");

  x11::xdotool("mousemove " + button + " click --repeat 2 --delay 80 1");
  page.value("until(() => clicks.length === 2)");
  // `event.detail` counts the clicks in a row, so 1 and 2 mean that the page saw a real double
  // click and not two unrelated ones.
  EXPECT_EQ(page.value("clicks"), (json{1, 2}));
  // The page sent neither a drag nor a toggle, although the button is surrounded by the region.
  EXPECT_EQ(page.value("dragCommands()"), json::array());
  EXPECT_EQ(ok(page, "is_maximized"), false);

  // As a person double-clicks: the first press is held a moment, long enough for its drag to begin.
  page.value("sent.length = 0");
  // The first press is held for 0.15 seconds and the second follows 0.05 seconds after the
  // release. The recorded list was emptied just before, so what the next check reads comes from
  // these presses.
  x11::xdotool("mousemove " + inner + " mousedown 1 sleep 0.15 mouseup 1 sleep 0.05 mousedown 1 mouseup 1");
  wait_until(page, "is_maximized", true);
  // The exact list matters: the first press starts a drag, the second one toggles, and the second
  // must not start another drag.
  EXPECT_EQ(page.value("dragCommands()"), (json{"plugin:window|start_dragging", "plugin:window|internal_toggle_maximize"}));
  EXPECT_TRUE(x11::net_wm_state(window).count("_NET_WM_STATE_MAXIMIZED_VERT"));

  // The region now fills the screen; a second double press anywhere on it restores the window.
  x11::xdotool("mousemove 300 300 click --repeat 2 --delay 80 1");
  // Waiting for the maximised state to end also shows that the page still handles presses after
  // the earlier drag.
  wait_until(page, "is_maximized", false);
  EXPECT_FALSE(x11::net_wm_state(window).count("_NET_WM_STATE_MAXIMIZED_VERT"));
}

TEST_F(WindowCommands, ASinglePressOnADragRegionMovesTheWindow) {
  CORVEL_SKIP_ON_WAYLAND("drags at X11 window coordinates and reads the window's X11 position");
  server.page("/", corvel_test::driven_page("Windows", kDragBody, std::string(kRecordInvokes) + "const clicks = [];"));
  open_main(R"(, "x": 100, "y": 100, "width": 600, "height": 500)");
  PageDriver page(server, "main");
  page.value("until(() => document.getElementById('inner'))");
  json before = ok(page, "outer_position");
  json origin = ok(page, "inner_position");
  // The point lies 50, 45 inside the page, just past the corner of the plain child at 40, 40, and
  // well away from the button.
  int x = origin["x"].get<int>() + 50;
  int y = origin["y"].get<int>() + 45;

  // The button is pressed here and stays down until the `mouseup` after the wait, so the pointer
  // motion in between happens during the press.
  x11::xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  page.value("until(() => sent.includes('plugin:window|start_dragging'))");
  // The window manager takes the pointer once the move begins; until then motion moves nothing.
  int step = 1;
  // The check has a side effect: each time the window has not moved yet, it pushes the pointer on.
  // The offset is 10 times the remainder of `step` by 20, so it runs 10, 20 and so on to 190, then
  // 0 and 10 again. The pointer keeps changing place without wandering off the screen.
  seen(page, "the window to move with the pointer", [&] { return ok(page, "outer_position"); },
       [&](const json& position) {
         if (position != before) return true;
         x11::xdotool("mousemove " + std::to_string(x + 10 * (step % 20)) + " " + std::to_string(y + 10 * (step % 20)));
         ++step;
         return false;
       });
  // Releasing the button ends the move. The check after it makes sure that the window did not jump
  // back to where it began.
  x11::xdotool("mouseup 1");
  EXPECT_NE(ok(page, "outer_position"), before);
}

// The internal toggle is what a double press on a drag region sends. It answers null whether or
// not it acts, so the answer cannot show the difference; the window's state has to.
TEST_F(WindowCommands, InternalToggleLeavesAWindowTheUserMayNotResizeAlone) {
  CORVEL_SKIP_ON_WAYLAND("reads the window manager's EWMH state of the window");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main();
  PageDriver page(server, "main");
  ok(page, "set_resizable", "{value: false}");
  wait_until(page, "is_resizable", false);
  EXPECT_EQ(ok(page, "internal_toggle_maximize"), json());
  // Messages apply in order: once the later title is seen, a maximise would have been asked for.
  ok(page, "set_title", "{value: 'After toggle'}");
  x11::wait_for_window("After toggle");
  // Reading once is enough after the title has been seen; waiting for a state that is already
  // false would end at once.
  EXPECT_EQ(ok(page, "is_maximized"), false);
  EXPECT_FALSE(x11::net_wm_state(window).count("_NET_WM_STATE_MAXIMIZED_VERT"));

  // The second half is the control: the same command on the same window does maximise once
  // resizing is allowed, so the earlier lack of effect came from that setting.
  ok(page, "set_resizable", "{value: true}");
  wait_until(page, "is_resizable", true);
  EXPECT_EQ(ok(page, "internal_toggle_maximize"), json());
  wait_until(page, "is_maximized", true);
  EXPECT_EQ(ok(page, "internal_toggle_maximize"), json());
  wait_until(page, "is_maximized", false);
}

// The window manager takes a maximise request only from a window it may resize, so the hints that
// make it resizable must reach it first, however soon after the change the request comes.
TEST_F(WindowCommands, AWindowMadeResizableMaximisesAtOnce) {
  CORVEL_SKIP_ON_WAYLAND("reads the window manager's EWMH state of the window");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main(R"(, "resizable": false)");
  PageDriver page(server, "main");
  // The three ways to maximise are tried in turn, and each round has to begin with a window that
  // is neither maximised nor resizable.
  for (const char* maximise : {"maximize", "toggle_maximize", "internal_toggle_maximize"}) {
    SCOPED_TRACE(maximise);
    // Both commands are sent from one function in the page. Two separate `page.value` calls would
    // put a round trip through the test between them and give the hints time to arrive, which is
    // the very delay this test must avoid.
    EXPECT_EQ(page.value(std::string("(async () => { await call('plugin:window|set_resizable', {value: true}); "
                                     "return call('plugin:window|") + maximise + "'); })()"),
              (json{{"ok", nullptr}}));
    wait_until(page, "is_maximized", true);
    EXPECT_TRUE(x11::net_wm_state(window).count("_NET_WM_STATE_MAXIMIZED_VERT"));
    // This restores the starting state. If the window stayed maximised, the toggles in the next
    // rounds would restore it instead of maximising it.
    ok(page, "unmaximize");
    wait_until(page, "is_maximized", false);
    ok(page, "set_resizable", "{value: false}");
    wait_until(page, "is_resizable", false);
  }
}

TEST_F(WindowCommands, CreateOpensABareWindowOncePerLabel) {
  CORVEL_SKIP_ON_WAYLAND("reads the size the X server has for a window without a page");
  server.page("/", corvel_test::driven_page("Windows"));
  open_main();
  PageDriver page(server, "main");
  // Kept in a variable because the same options are sent again below, where the label is taken and
  // they have to be refused.
  const std::string options = R"({options: {label: 'x', title: 'Bare', width: 300, height: 200}})";
  EXPECT_EQ(ok(page, "create", options), json());
  unsigned long bare = x11::wait_for_window("Bare").id;
  EXPECT_EQ(x11::size_of(bare), (std::pair<int, int>{300, 200}));
  EXPECT_EQ(command(page, "create", options), (json{{"error", "a window with label `x` already exists"}}));
  // The window is listed and answers `title` by label although it has no page that could have
  // called anything.
  EXPECT_EQ(ok(page, "get_all_windows"), (json{"main", "x"}));
  EXPECT_EQ(ok(page, "title", "{label: 'x'}"), "Bare");
  // The space is what makes this label invalid.
  EXPECT_EQ(command(page, "create", "{options: {label: 'a b'}}"),
            (json{{"error", "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, "
                            "`:` and `_`."}}));
  EXPECT_EQ(command(page, "create", "{}"),
            (json{{"error", "invalid args `options` for command `create`: command create missing required key options"}}));

  ok(page, "close", "{label: 'x'}");
  x11::window_gone("Bare");
  // The X window can be gone before the application has dropped the label, so the list gets its
  // own wait. `json{"main"}` with braces is an array of one string, not a string.
  wait_until(page, "get_all_windows", json{"main"});
}

TEST_F(WindowCommands, IconPixelsReachTheWindowManager) {
  CORVEL_SKIP_ON_WAYLAND("reads _NET_WM_ICON, which Wayland has no counterpart of");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main();
  PageDriver page(server, "main");
  // 2x1: opaque red, half-transparent blue.
  EXPECT_EQ(ok(page, "set_icon", "{value: {rgba: [255, 0, 0, 255, 0, 0, 255, 128], width: 2, height: 1}}"), json());
  // The property holds the width, the height and then one number per pixel with alpha in the top
  // byte. The bytes 0, 0, 255, 128 thus become 0x800000ff: alpha 0x80 has moved from last to
  // first, and the colour is not scaled by it.
  const std::vector<unsigned long> red_blue{2, 1, 0xffff0000ul, 0x800000fful};
  seen(page, "the red and blue icon", [&] { return x11::net_wm_icon(window); },
       [&](const std::vector<unsigned long>& icon) { return icon == red_blue; });

  // By resource id, from the calling webview's table.
  json rid = page.value("I.invoke('plugin:image|new', {rgba: [0, 255, 0, 255], width: 1, height: 1})");
  // The id is pasted into the next command, so going on without a number would just produce
  // misleading failures.
  ASSERT_TRUE(rid.is_number()) << rid.dump();
  // A plain number as the value is taken for a resource id, where an object is taken for the
  // pixels themselves.
  EXPECT_EQ(ok(page, "set_icon", "{value: " + rid.dump() + "}"), json());
  const std::vector<unsigned long> green{1, 1, 0xff00ff00ul};
  seen(page, "the green icon", [&] { return x11::net_wm_icon(window); },
       [&](const std::vector<unsigned long>& icon) { return icon == green; });

  struct Refusal {
    const char* value;
    const char* error;
  };
  // An image needs width times height times 4 bytes: 1 by 1 needs 4 and gets 3, 2 by 2 needs 16
  // and gets 4. The empty image has the matching 0 bytes and is refused for having no pixels. The
  // large number is read as an id that is not in the table, and the string as a file path.
  const Refusal refusals[] = {
      {"{rgba: [1, 2, 3], width: 1, height: 1}",
       "runtime error: invalid icon: RGBA buffer has 3 bytes but a 1x1 image needs 4"},
      {"{rgba: [1, 2, 3, 4], width: 2, height: 2}",
       "runtime error: invalid icon: RGBA buffer has 4 bytes but a 2x2 image needs 16"},
      {"{rgba: [], width: 0, height: 0}", "runtime error: invalid icon: a 0x0 image has no pixels"},
      {"4000000000", "The resource id 4000000000 is invalid."},
      {"'/tmp/icon.png'", "expected RGBA image data, found a file path"},
  };
  for (const Refusal& refusal : refusals) {
    EXPECT_EQ(command(page, "set_icon", std::string("{value: ") + refusal.value + "}"),
              (json{{"error", refusal.error}}))
        << refusal.value;
  }
  // The green icon has outlived the refused calls, so a bad image does not clear the icon that is
  // set.
  EXPECT_EQ(x11::net_wm_icon(window), green);
}

TEST_F(WindowCommands, CommandsWithoutEffectHereAnswerNullAndChangeNothing) {
  CORVEL_SKIP_ON_WAYLAND("compares EWMH state and frame extents before and after");
  server.page("/", corvel_test::driven_page("Windows"));
  unsigned long window = open_main();
  PageDriver page(server, "main");
  // This gathers the application's answers and the X server's view into one value, so that before
  // and after can be compared in one step and a failure prints both.
  auto state = [&] {
    return json{{"size", ok(page, "inner_size")},       {"decorated", ok(page, "is_decorated")},
                {"maximizable", ok(page, "is_maximizable")}, {"minimizable", ok(page, "is_minimizable")},
                {"title", ok(page, "title")},              {"x11", x11::net_wm_state(window)},
                {"extents", x11::frame_extents(window)}};
  };
  json before = state();
  // `sideways` is not refused, so an unknown style counts as nothing to do. `set_maximizable` and
  // `set_minimizable` are in the list because the matching queries have to go on giving the
  // answers they gave before.
  const std::pair<const char*, const char*> calls[] = {
      {"set_title_bar_style", "{value: 'OVERLAY'}"},
      {"set_title_bar_style", "{value: 'sideways'}"},
      {"set_effects", "{value: {effects: ['blur', 'mica'], radius: 4}}"},
      {"set_effects", "{value: null}"},
      {"set_shadow", "{value: false}"},
      {"set_content_protected", "{value: true}"},
      {"set_cursor_grab", "{value: true}"},
      {"set_maximizable", "{value: false}"},
      {"set_minimizable", "{value: false}"},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(ok(page, name, args), json()) << name << " " << args;
  // Messages apply in order: the later title shows the earlier ones were applied.
  ok(page, "set_title", "{value: 'Probe'}");
  // The title is changed and then changed back because it is part of the compared state; each wait
  // confirms that the messages sent before it have been handled.
  x11::wait_for_window("Probe");
  ok(page, "set_title", "{value: 'Windows'}");
  x11::wait_for_window("Windows");
  EXPECT_EQ(state(), before);
  // This one differs from the commands above: it does not exist here at all, and the caller is
  // told so instead of getting null.
  EXPECT_EQ(command(page, "set_overlay_icon", "{value: null}"), (json{{"error", "Command set_overlay_icon not found"}}));
}

TEST_F(WindowCommands, MonitorsCursorAndTheOtherAnswers) {
  server.page("/", corvel_test::driven_page("Windows"));
  open_main();
  PageDriver page(server, "main");
  // A Wayland compositor names no primary monitor.
  const bool wayland = corvel_test::wayland_lane();
  // The monitor's name depends on the display server, so it is taken from an answer; the later
  // comparisons then show that the other commands agree on it. The work area equals the full size,
  // which holds as long as no panel reserves space on the test's screen.
  const json monitor = {
      {"name", ok(page, wayland ? "current_monitor" : "primary_monitor")["name"]},
      {"size", {{"width", 1280}, {"height", 1024}}},
      {"position", {{"x", 0}, {"y", 0}}},
      {"workArea", {{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1280}, {"height", 1024}}}}},
      {"scaleFactor", 1.0},
  };
  EXPECT_EQ(ok(page, "primary_monitor"), wayland ? json() : monitor);
  EXPECT_EQ(ok(page, "current_monitor"), monitor);
  EXPECT_EQ(ok(page, "available_monitors"), json::array({monitor}));
  EXPECT_EQ(ok(page, "monitor_from_point", "{x: 10, y: 10}"), monitor);
  // The screen is 1280 wide, so x = 5000 lies outside it. The answer is null, not the nearest
  // monitor.
  EXPECT_EQ(ok(page, "monitor_from_point", "{x: 5000, y: 10}"), json());
  EXPECT_EQ(command(page, "monitor_from_point", "{x: 10}"),
            (json{{"error", "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
                            "required key y"}}));

  x11::xdotool("mousemove 123 234");
  // Wayland tells a client where the pointer is only over its own surfaces: (0, 0) there.
  if (corvel_test::wayland_lane()) {
    EXPECT_EQ(ok(page, "cursor_position"), (json{{"x", 0}, {"y", 0}}));
  } else {
    // The pointer was moved from outside the application, so the new position may take a moment to
    // be seen.
    wait_until(page, "cursor_position", {{"x", 123}, {"y", 234}});
  }
  // The pointer's position does not depend on a window, but the label is still looked up and an
  // unknown one refused.
  EXPECT_EQ(command(page, "cursor_position", "{label: 'nobody'}"), (json{{"error", "window not found"}}));

  json theme = ok(page, "theme");
  // The starting theme depends on the desktop's settings, so either is accepted. Both are then set
  // in turn, so at least one of the two is a real change.
  EXPECT_TRUE(theme == "light" || theme == "dark") << theme;
  // The name is accepted in capitals and read back in lower case.
  ok(page, "set_theme", "{value: 'DARK'}");
  wait_until(page, "theme", "dark");
  ok(page, "set_theme", "{value: 'light'}");
  wait_until(page, "theme", "light");

  // These are the defaults of a window whose options do not mention them; the lines below then
  // change some of them.
  for (const char* name : {"is_closable", "is_visible", "is_enabled", "is_maximizable", "is_minimizable"}) {
    EXPECT_EQ(ok(page, name), true) << name;
  }
  EXPECT_EQ(ok(page, "is_always_on_top"), false);
  ok(page, "set_always_on_top", "{value: true}");
  wait_until(page, "is_always_on_top", true);
  // The window is disabled just long enough to see the query follow, then enabled again before the
  // remaining calls.
  ok(page, "set_enabled", "{value: false}");
  wait_until(page, "is_enabled", false);
  ok(page, "set_enabled", "{value: true}");
  ok(page, "set_closable", "{value: false}");
  wait_until(page, "is_closable", false);

  struct Accepted {
    const char* command;
    const char* args;
  };
  // The entries cover forms that the parser has to let through: cursor names in two spellings, a
  // badge count left out altogether, a progress bar with no fields, and size constraints that mix
  // units and carry the extra key `other`. Compare the webview creation options, where an unknown
  // key is an error.
  const Accepted accepted[] = {
      {"set_cursor_icon", "{value: 'NotAllowed'}"},
      {"set_cursor_icon", "{value: 'pointer'}"},
      {"set_cursor_visible", "{value: false}"},
      {"set_cursor_visible", "{value: true}"},
      {"request_user_attention", "{value: {type: 'Informational'}}"},
      {"request_user_attention", "{value: null}"},
      {"set_badge_count", "{value: 3}"},
      {"set_badge_count", "{}"},
      {"set_progress_bar", "{value: {status: 'normal', progress: 40}}"},
      {"set_progress_bar", "{value: {}}"},
      {"set_background_color", "{value: '#336699'}"},
      {"set_background_color", "{value: null}"},
      {"set_size_constraints", "{value: {minWidth: {Logical: 300}, maxHeight: {Physical: 900}, other: 1}}"},
      {"set_skip_taskbar", "{value: false}"},
      {"set_visible_on_all_workspaces", "{value: false}"},
      {"set_always_on_bottom", "{value: false}"},
      {"set_focusable", "{value: true}"},
      {"set_ignore_cursor_events", "{value: false}"},
      {"set_position", "{value: {Logical: {x: 50, y: 60}}}"},
      {"center", "{}"},
  };
  // The check is that each call is accepted and answers null; what it does to the window is not
  // looked at here.
  for (const Accepted& call : accepted) EXPECT_EQ(ok(page, call.command, call.args), json()) << call.args;
  // Directions have to match in case, so `east` is refused where the theme `DARK` was accepted.
  EXPECT_EQ(command(page, "start_resize_dragging", "{value: 'east'}"),
            (json{{"error", "invalid args `value` for command `start_resize_dragging`: unknown variant `east`, "
                            "expected one of `East`, `North`, `NorthEast`, `NorthWest`, `South`, `SouthEast`, "
                            "`SouthWest`, `West`"}}));
}

// What a Wayland compositor keeps for itself: a client may not place its window or warp the
// pointer. The commands answer as anywhere else (null; the cursor position (0, 0)) and GTK
// reports nothing about them.
TEST_F(WindowCommands, WhatWaylandKeepsToTheCompositorIsAnsweredQuietly) {
  // The opposite of the skip used elsewhere: on X11 these calls would really move the window and
  // the pointer, and the expected answers below would not hold.
  if (!corvel_test::wayland_lane()) GTEST_SKIP() << "Wayland only: on X11 these commands take effect";
  server.page("/", corvel_test::driven_page("Windows"));
  open_main();
  PageDriver page(server, "main");
  // The second position is partly negative and beyond the screen, so unusual coordinates have to
  // pass as quietly as ordinary ones.
  const std::pair<const char*, const char*> calls[] = {
      {"set_position", "{value: {Logical: {x: 50, y: 60}}}"},
      {"set_position", "{value: {Physical: {x: -20, y: 4000}}}"},
      {"set_cursor_position", "{value: {Logical: {x: 10, y: 10}}}"},
      {"center", "{}"},
      {"set_always_on_top", "{value: true}"},
      {"set_skip_taskbar", "{value: true}"},
      {"set_visible_on_all_workspaces", "{value: true}"},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(ok(page, name, args), json()) << name << " " << args;
  // The pointer was asked to go to 10, 10 a moment ago; still reading 0, 0 shows that the request
  // was dropped and not remembered.
  EXPECT_EQ(ok(page, "cursor_position"), (json{{"x", 0}, {"y", 0}}));
  // Every message above has been applied once a later query is answered.
  EXPECT_TRUE(ok(page, "outer_position").is_object());
  EXPECT_EQ(ok(page, "title"), "Windows");
  // The program's own records: the sandboxed web process asks for the settings portal, which the
  // test's session does not run, and says so.
  std::string err;
  // The null answers cannot show whether the toolkit complained, so the process's error output is
  // searched as well.
  std::istringstream lines(app->err());
  for (std::string line; std::getline(lines, line);) {
    // `rfind` with position 0 can match just at the start of the line, which makes this a prefix
    // test. Lines of the web process are dropped and the rest is kept for the searches below.
    if (line.rfind("(WebKitWebProcess:", 0) != 0) err += line + "\n";
  }
  // The collected text is printed on a failure, so the offending record can be read without
  // running the test again.
  EXPECT_EQ(err.find("CRITICAL"), std::string::npos) << err;
  EXPECT_EQ(err.find("Gtk-WARNING"), std::string::npos) << err;
  EXPECT_EQ(err.find("Gdk-WARNING"), std::string::npos) << err;
}

}  // namespace
