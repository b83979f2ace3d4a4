// Native windows: creation attributes as the X server sees them, queries and commands, the
// close-request protocol, events, themes and placement.
#include <gtk/gtk.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "tests/gui/runtime_harness.h"
#include "tests/support/x11.h"

namespace {

using namespace corvel;
using runtime_test::create;
using runtime_test::describe;
using runtime_test::EventLog;
using runtime_test::handle;
using runtime_test::Observe;

// Records the window's events: listeners as "listener:<kind>", the run callback as
// "callback:<kind>", and every Resized size as "size:<w>x<h>".
// The window's listener outlives the recorder (windows go asynchronously), so the log is shared.
struct Recorder {
  // The members are initialized in their declared order, so the shared log exists before the
  // reference and the observer that use it. Events sent before a Recorder is built are missed,
  // which is why the tests build it before the command whose events they wait for.
  explicit Recorder(DetachedWindow& window)
      : shared(std::make_shared<EventLog>()),
        log(*shared),
        observe([log = shared, label = window.label](const RuntimeRunEvent& event) {
          // The run callback is given events of more than one window, so entries are kept only
          // when the label matches. The label is copied into the lambda, which therefore doesn't
          // depend on the DetachedWindow.
          if (auto* e = std::get_if<runtime_event::WindowEvent>(&event); e && e->label == label) {
            log->add("callback:" + describe(e->event));
          }
        }) {
    // The listener is registered on this window's own dispatcher and needs no label check. It
    // captures the shared pointer and not this, since it may still run after the Recorder is
    // destroyed.
    window.dispatcher->on_window_event([log = shared](const WindowEvent& event) {
      // The kind is logged before the details, so "listener:Resized" stands ahead of its "size:"
      // entry.
      log->add("listener:" + describe(event));
      if (auto* resized = std::get_if<window_event::Resized>(&event)) {
        log->add("size:" + std::to_string(resized->size.width) + "x" + std::to_string(resized->size.height));
      }
      if (auto* focus = std::get_if<window_event::Focused>(&event)) {
        log->add(focus->focused ? "focused:true" : "focused:false");
      }
      if (auto* moved = std::get_if<window_event::Moved>(&event)) {
        log->add("at:" + std::to_string(moved->position.x) + "," + std::to_string(moved->position.y));
      }
    });
  }
  // Only the kinds given, in recorded order.
  std::vector<std::string> only(const std::vector<std::string>& kinds) {
    // A text matches when it ends in the kind and a colon stands just before it. For
    // "listener:Destroyed" and the kind "Destroyed", the last 9 of 18 characters are equal and
    // character 8 is the colon. The check for a strictly longer text comes first, because it keeps
    // both subtractions from wrapping below zero.
    std::vector<std::string> out;
    for (const std::string& text : log.texts()) {
      for (const std::string& kind : kinds) {
        if (text.size() > kind.size() && text.compare(text.size() - kind.size(), kind.size(), kind) == 0 &&
            text[text.size() - kind.size() - 1] == ':') {
          out.push_back(text);
        }
      }
    }
    return out;
  }
  // Must stay declared above log, which is bound to the object this pointer owns.
  std::shared_ptr<EventLog> shared;
  EventLog& log;
  Observe observe;
};

// A failed query is recorded as a test failure, yet the helper still returns, with 0 as the id, so
// the caller's remaining lines run.
unsigned long x11_id(DetachedWindow& window) {
  auto id = window.dispatcher->raw_window_handle();
  EXPECT_TRUE(id.ok());
  return id.ok() ? *id : 0;
}

TEST(RuntimeWindow, OpensWithTitleSizeAndMinimumSize) {
  PendingWindow pending = runtime_test::window("attrs", "Runtime window attributes");
  // Logical and physical sizes are the same numbers here because the scale factor is 1.0, as
  // checked below. On a scaled screen the comparisons with 420 and 300 would no longer hold.
  pending.attributes.inner_size = LogicalSize{420, 300};
  pending.attributes.min_width = 300;
  pending.attributes.min_height = 200;
  pending.attributes.background_color = Rgba{200, 40, 40, 255};
  DetachedWindow window = create(std::move(pending));
  ASSERT_TRUE(window.dispatcher);

  // The window is looked up by its title on the X server, independently of the dispatcher.
  // Comparing the ids afterwards shows that both sides speak of the same window.
  corvel_test::x11::WindowInfo info = corvel_test::x11::wait_for_window("Runtime window attributes");
  EXPECT_EQ(info.width, 420);
  EXPECT_EQ(info.height, 300);
  EXPECT_EQ(info.min_width, 300);
  EXPECT_EQ(info.min_height, 200);
  EXPECT_EQ(info.id, x11_id(window));

  EXPECT_EQ(*window.dispatcher->title(), "Runtime window attributes");
  EXPECT_EQ(*window.dispatcher->inner_size(), (PhysicalSize{420, 300}));
  EXPECT_EQ(*window.dispatcher->scale_factor(), 1.0);
  EXPECT_TRUE(*window.dispatcher->is_visible());
  EXPECT_TRUE(*window.dispatcher->is_decorated());
  EXPECT_TRUE(*window.dispatcher->is_resizable());
  EXPECT_FALSE(*window.dispatcher->is_always_on_top());
  EXPECT_TRUE(window.dispatcher->gtk_window().ok());
  EXPECT_TRUE(window.dispatcher->default_vbox().ok());
  corvel_test::x11::screenshot("/tmp/runtime_window_attributes.png");
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWindow, QueriesAfterCloseFailWithFailedToReceiveMessage) {
  DetachedWindow window = create(runtime_test::window("closed", "Closed window"));
  Recorder recorder(window);
  // The recorder is already listening at this point, so the Destroyed event can't slip past.
  // Waiting for it makes sure that the queries below are sent to a window that is really gone and
  // not to one still closing.
  ASSERT_TRUE(window.dispatcher->close().ok());
  ASSERT_TRUE(recorder.log.wait_for("listener:Destroyed"));
  auto size = window.dispatcher->inner_size();
  // The result must be known to have failed before error() is read, hence an ASSERT here and an
  // EXPECT for the kind.
  ASSERT_FALSE(size.ok());
  EXPECT_EQ(size.error().kind(), RuntimeError::Kind::FailedToReceiveMessage);
  auto title = window.dispatcher->title();
  ASSERT_FALSE(title.ok());
  EXPECT_EQ(title.error().kind(), RuntimeError::Kind::FailedToReceiveMessage);
  // Commands are posted and then dropped.
  EXPECT_TRUE(window.dispatcher->set_title("gone").ok());
}

// Listeners usually capture a handle that owns the dispatcher, and so the listener map: the
// window's end must release them, or neither would ever be freed.
TEST(RuntimeWindow, ListenersAreReleasedWhenTheWindowIsGone) {
  DetachedWindow window = create(runtime_test::window("released", "Released window"));
  Recorder recorder(window);
  // The listener's copy of the token stands for whatever a real listener captures. The weak
  // pointer watches it without keeping it alive, so it expires exactly when the last copy of the
  // listener is destroyed.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  window.dispatcher->on_window_event([token](const WindowEvent&) {});
  // Gives up the test's own reference. Without this the token could never expire, whatever the
  // window does.
  token.reset();
  ASSERT_TRUE(window.dispatcher->close().ok());
  ASSERT_TRUE(recorder.log.wait_for("listener:Destroyed"));
  // Polled, since the Destroyed entry is written from inside a listener, and the listeners may
  // still be held for a moment after it appears.
  EXPECT_TRUE(runtime_test::eventually([&] { return held.expired(); }));

  auto late = std::make_shared<int>(0);
  std::weak_ptr<int> late_held = late;
  // A listener added after the window's end has to be dropped before this call returns. That is
  // why the check below doesn't poll, unlike the one above.
  window.dispatcher->on_window_event([late](const WindowEvent&) {});
  late.reset();
  EXPECT_TRUE(late_held.expired());
}

TEST(RuntimeWindow, CloseRequestAsksListenersThenTheCallbackAndMayBePrevented) {
  enum class Preventer { Listener, Callback };
  for (Preventer preventer : {Preventer::Listener, Preventer::Callback}) {
    SCOPED_TRACE(preventer == Preventer::Listener ? "listener prevents" : "callback prevents");
    // Both rounds use the same label and title. This works because each round ends by waiting for
    // Destroyed before the next window is created.
    DetachedWindow window = create(runtime_test::window("closing", "Closing window"));
    Recorder recorder(window);
    // Shared because the listener can outlive this round of the loop, and atomic because the test
    // changes it while the handlers may be reading it.
    auto keep_open = std::make_shared<std::atomic<bool>>(true);
    window.dispatcher->on_window_event([keep_open, preventer](const WindowEvent& event) {
      auto* close = std::get_if<window_event::CloseRequested>(&event);
      if (close && preventer == Preventer::Listener && *keep_open) close->reply.send(true);
    });
    // This callback also hears of other windows, so the label is compared before the event is
    // looked at. Sending true on the reply keeps the window open; sending nothing lets the close
    // go on.
    Observe prevent([&](const RuntimeRunEvent& event) {
      auto* e = std::get_if<runtime_event::WindowEvent>(&event);
      auto* close = e && e->label == "closing" ? std::get_if<window_event::CloseRequested>(&e->event) : nullptr;
      if (close && preventer == Preventer::Callback && *keep_open) close->reply.send(true);
    });

    // As a window manager's close button would ask.
    corvel_test::x11::request_close(x11_id(window));
    // The callback is asked last, so its entry shows that the listeners were asked too, even in
    // the round where a listener has already prevented the close.
    ASSERT_TRUE(recorder.log.wait_for("callback:CloseRequested"));
    EXPECT_TRUE(*window.dispatcher->is_visible());

    *keep_open = false;
    // close() goes through the same questions as the X request, and with keep_open now false
    // nobody objects.
    ASSERT_TRUE(window.dispatcher->close().ok());
    ASSERT_TRUE(recorder.log.wait_for("listener:Destroyed"));
    // The first pair comes from the prevented X request, the second from close(). For Destroyed
    // the order is reversed: the callback hears it before the listeners do, so waiting for the
    // listener's entry means that both are in the log.
    std::vector<std::string> expected = {"listener:CloseRequested", "callback:CloseRequested",
                                         "listener:CloseRequested", "callback:CloseRequested",
                                         "callback:Destroyed",      "listener:Destroyed"};
    EXPECT_EQ(recorder.only({"CloseRequested", "Destroyed"}), expected);
  }
}

TEST(RuntimeWindow, ResizeReportsTheCurrentInnerSize) {
  DetachedWindow window = create(runtime_test::window("resized", "Resized window"));
  Recorder recorder(window);
  corvel_test::x11::wait_for_window("Resized window");
  ASSERT_TRUE(window.dispatcher->set_size(Size{Size::Unit::Physical, 500, 400}).ok());
  // Waits for this exact size, so entries for other sizes, such as the initial one, do no harm.
  ASSERT_TRUE(recorder.log.wait_for("size:500x400"));
  EXPECT_EQ(*window.dispatcher->inner_size(), (PhysicalSize{500, 400}));

  // The same report is expected when the size is changed from outside, through the X server and
  // not through the dispatcher.
  corvel_test::x11::resize(x11_id(window), 640, 360);
  ASSERT_TRUE(recorder.log.wait_for("size:640x360"));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWindow, CommandsChangeWhatQueriesReport) {
  DetachedWindow window = create(runtime_test::window("flags", "Flag window"));
  WindowDispatch& w = *window.dispatcher;
  // One command with the query that should show its effect. The lambdas capture the dispatcher by
  // reference, so they are stored as std::function and not as plain function pointers.
  struct Case {
    const char* name;
    std::function<RuntimeResult<void>()> command;
    std::function<RuntimeResult<bool>()> query;
    bool expected;
  };
  // The rows share one window and run in this order: "enable" undoes "disable", and "shown" undoes
  // "hidden", so the window is visible again for the lookup by title at the end. The two "stays"
  // rows expect true after setting false: the command succeeds but the query doesn't follow it.
  const Case cases[] = {
      {"disable", [&] { return w.set_enabled(false); }, [&] { return w.is_enabled(); }, false},
      {"enable", [&] { return w.set_enabled(true); }, [&] { return w.is_enabled(); }, true},
      {"fixed size", [&] { return w.set_resizable(false); }, [&] { return w.is_resizable(); }, false},
      {"undecorated", [&] { return w.set_decorations(false); }, [&] { return w.is_decorated(); }, false},
      {"not closable", [&] { return w.set_closable(false); }, [&] { return w.is_closable(); }, false},
      {"on top", [&] { return w.set_always_on_top(true); }, [&] { return w.is_always_on_top(); }, true},
      {"hidden", [&] { return w.hide(); }, [&] { return w.is_visible(); }, false},
      {"shown", [&] { return w.show(); }, [&] { return w.is_visible(); }, true},
      {"maximizable stays", [&] { return w.set_maximizable(false); }, [&] { return w.is_maximizable(); }, true},
      {"minimizable stays", [&] { return w.set_minimizable(false); }, [&] { return w.is_minimizable(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The query is sent straight after the command with no wait between them, so the table relies
    // on the two being handled in the order they were sent.
    ASSERT_TRUE(c.command().ok());
    auto value = c.query();
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, c.expected);
  }
  // Accepted and ignored on this platform.
  for (auto command : {+[](WindowDispatch& d) { return d.set_shadow(false); },
                       +[](WindowDispatch& d) { return d.set_content_protected(true); },
                       +[](WindowDispatch& d) { return d.set_cursor_grab(true); },
                       +[](WindowDispatch& d) { return d.set_title_bar_style(1); }}) {
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs a single one.
    EXPECT_TRUE(command(w).ok());
  }
  ASSERT_TRUE(w.set_title("Renamed flag window").ok());
  EXPECT_EQ(*w.title(), "Renamed flag window");
  corvel_test::x11::wait_for_window("Renamed flag window");
  ASSERT_TRUE(w.destroy().ok());
}

TEST(RuntimeWindow, MinimumSizeAndIconReachTheWindowManager) {
  DetachedWindow window = create(runtime_test::window("hints", "Hinted window"));
  corvel_test::x11::wait_for_window("Hinted window");
  ASSERT_TRUE(window.dispatcher->set_min_size(Size{Size::Unit::Logical, 333, 222}).ok());
  std::vector<uint8_t> broken(10, 0);
  // Ten bytes can't fill a 4 by 4 image, which takes 4 * 4 * 4 = 64 in RGBA, but the command still
  // reports success. The valid icon that follows is 16 * 16 * 4 = 1024 bytes.
  ASSERT_TRUE(window.dispatcher->set_icon(Image(broken, 4, 4)).ok());  // logged, ignored
  std::vector<uint8_t> pixels(16 * 16 * 4, 255);
  ASSERT_TRUE(window.dispatcher->set_icon(Image(pixels, 16, 16)).ok());
  // GTK hands hints to the X server with its next layout.
  std::optional<corvel_test::x11::WindowInfo> info;
  // Waits for the width and the icon together, because one may reach the server before the other.
  // The last result stays in info, so after a timeout the checks below show which of them is
  // absent.
  EXPECT_TRUE(runtime_test::eventually([&] {
    info = corvel_test::x11::find_window("Hinted window");
    return info && info->min_width == 333 && info->has_icon;
  }));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->min_width, 333);
  EXPECT_EQ(info->min_height, 222);
  EXPECT_TRUE(info->has_icon);
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWindow, FocusIsReported) {
  DetachedWindow window = create(runtime_test::window("focus", "Focus window"));
  Recorder recorder(window);
  corvel_test::x11::wait_for_window("Focus window");
  ASSERT_TRUE(window.dispatcher->set_focus().ok());
  ASSERT_TRUE(recorder.log.wait_for("focused:true"));
  // The event can be logged before the query agrees, so the query is polled. On failure the
  // recorded entries are printed to show which events did arrive.
  EXPECT_TRUE(runtime_test::eventually([&] { return *window.dispatcher->is_focused(); }))
      << testing::PrintToString(recorder.log.texts());
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

// GTK may only be used from its own thread, so the setting is read there. The local is returned
// right afterwards, which requires on_main_thread to come back only once the lambda has run. It is
// a gboolean because g_object_get writes a value of that size.
bool dark_preference() {
  gboolean dark = FALSE;
  runtime_test::on_main_thread(
      [&] { g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr); });
  return dark;
}

TEST(RuntimeWindow, ThemeIsRecordedPerWindowAndPreferredProcessWide) {
  DetachedWindow a = create(runtime_test::window("theme-a", "Theme A"));
  DetachedWindow b = create(runtime_test::window("theme-b", "Theme B"));
  // Counts theme events from all windows. It must still be 0 at the end: themes set by command are
  // not announced as ThemeChanged.
  std::atomic<int> theme_events{0};
  Observe observe([&](const RuntimeRunEvent& event) {
    auto* e = std::get_if<runtime_event::WindowEvent>(&event);
    if (e && std::holds_alternative<window_event::ThemeChanged>(e->event)) ++theme_events;
  });
  // No settings portal on the test bus: nothing recorded, light answered.
  EXPECT_EQ(*a.dispatcher->theme(), Theme::Light);

  // Two effects of one command: the record changes for this window only, so b still answers light,
  // while the dark preference changes for the whole process. Passing nullopt below takes both
  // back.
  ASSERT_TRUE(a.dispatcher->set_theme(Theme::Dark).ok());
  EXPECT_EQ(*a.dispatcher->theme(), Theme::Dark);
  EXPECT_EQ(*b.dispatcher->theme(), Theme::Light);
  EXPECT_TRUE(dark_preference());

  ASSERT_TRUE(a.dispatcher->set_theme(std::nullopt).ok());
  EXPECT_EQ(*a.dispatcher->theme(), Theme::Light);
  EXPECT_FALSE(dark_preference());

  // Gives b a record of its own before the loop-wide theme changes, so its Light answer below
  // comes next to a dark preference.
  ASSERT_TRUE(b.dispatcher->set_theme(Theme::Light).ok());
  ASSERT_TRUE(handle()->set_theme(Theme::Dark).ok());
  EXPECT_TRUE(dark_preference());
  EXPECT_EQ(*b.dispatcher->theme(), Theme::Light);  // the loop-wide setting leaves records alone
  ASSERT_TRUE(handle()->set_theme(std::nullopt).ok());
  EXPECT_FALSE(dark_preference());
  EXPECT_EQ(theme_events.load(), 0);
  ASSERT_TRUE(a.dispatcher->destroy().ok());
  ASSERT_TRUE(b.dispatcher->destroy().ok());
}

TEST(RuntimeWindow, MonitorsOfTheTestScreen) {
  DetachedWindow window = create(runtime_test::window("monitors", "Monitor window"));
  corvel_test::x11::wait_for_window("Monitor window");
  auto monitors = window.dispatcher->available_monitors();
  ASSERT_TRUE(monitors.ok());
  ASSERT_EQ(monitors->size(), 1u);
  EXPECT_EQ((*monitors)[0].size, (PhysicalSize{1280, 1024}));
  EXPECT_EQ((*monitors)[0].scale_factor, 1.0);
  auto primary = window.dispatcher->primary_monitor();
  ASSERT_TRUE(primary.ok() && primary->has_value());
  EXPECT_EQ((*primary)->position, (PhysicalPosition{0, 0}));
  auto current = window.dispatcher->current_monitor();
  ASSERT_TRUE(current.ok() && current->has_value());
  EXPECT_EQ((*current)->work_area_size, (PhysicalSize{1280, 1024}));
  // The far edges are exclusive: on a 1280 by 1024 screen (1279, 1023) is the last point inside,
  // and x = 1280 already belongs to no monitor.
  EXPECT_TRUE(window.dispatcher->monitor_from_point(1279, 1023)->has_value());
  EXPECT_FALSE(window.dispatcher->monitor_from_point(1280, 10)->has_value());
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWindow, CentredAndKeptOnScreenAtCreation) {
  PendingWindow pending = runtime_test::window("placed", "Placed window");
  // The height is deliberately larger than the screen. With a margin of 100 it is cut to 1024 -
  // 100 = 924, while the width of 401 fits and stays. The centred position is then 879 / 2 = 439,
  // rounded down, and 100 / 2 = 50.
  pending.attributes.inner_size = LogicalSize{401, 1500};
  pending.attributes.center = true;
  pending.attributes.prevent_overflow_margin = PhysicalSize{0, 100};
  DetachedWindow window = create(std::move(pending));
  corvel_test::x11::WindowInfo info = corvel_test::x11::wait_for_window("Placed window");
  EXPECT_EQ(info.width, 401);
  EXPECT_EQ(info.height, 924);
  // Without a window manager the frame is the window itself.
  EXPECT_EQ(*window.dispatcher->outer_position(), (PhysicalPosition{(1280 - 401) / 2, (1024 - 924) / 2}));

  // The centre command does the same for the current size.
  // The size is asked for in the same turn as the centring, before the window has it.
  Recorder recorder(window);
  // Moves the window to a known corner first, so the position awaited below can only come from the
  // centring.
  ASSERT_TRUE(window.dispatcher->set_position(Position{Position::Unit::Logical, 0, 0}).ok());
  ASSERT_TRUE(recorder.log.wait_for("at:0,0"));
  ASSERT_TRUE(window.dispatcher->set_size(Size{Size::Unit::Logical, 200, 100}).ok());
  ASSERT_TRUE(window.dispatcher->center().ok());
  // (1280 - 200) / 2 = 540 and (1024 - 100) / 2 = 462. Had the centring used the old size of 401
  // by 924, the window would be at 439,50 and this wait would fail.
  ASSERT_TRUE(recorder.log.wait_for("at:540,462"));
  EXPECT_EQ(*window.dispatcher->outer_position(), (PhysicalPosition{540, 462}));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

}  // namespace

int main(int argc, char** argv) { return runtime_test::run_tests(argc, argv); }
