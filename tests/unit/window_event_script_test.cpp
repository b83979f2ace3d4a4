/*
 * Checks the conversion of native window events into named script events with a JSON payload. One
 * table pairs events with the expected name, payload text and drag flag, and a single loop
 * converts each row through window_script_event and compares the three results. The drag rows
 * share one builder, so they vary in kind and paths while the pointer position stays fixed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/event/drag_drop_payload.h"
#include "engine/window/window_event_hook.h"

namespace corvel {
namespace {

struct ScriptEventCase {
  WindowEvent event;
  std::string name;
  // Holds serialized text rather than a JSON value, so a row also pins key order and number
  // format: height comes before width, and 40 is written as 40.0.
  std::string payload;
  bool is_drag;
};

// The position is set for Leave as well, which lets the table show that Leave drops it and yields
// null, while Over keeps the position but has no paths key.
DragDropEvent drag(DragDropEvent::Kind kind, std::vector<std::string> paths) {
  DragDropEvent event;
  event.kind = kind;
  event.paths = std::move(paths);
  event.x = 12.5;
  event.y = 40;
  return event;
}

TEST(WindowEventScriptTest, NamesAndPayloads) {
  namespace we = window_event;
  using Kind = DragDropEvent::Kind;
  const ScriptEventCase cases[] = {
      {we::Resized{{960, 1640}}, "corvel://resize", R"({"height":1640,"width":960})", false},
      {we::Moved{{-20, 35}}, "corvel://move", R"({"x":-20,"y":35})", false},
      {we::CloseRequested{}, "corvel://close-requested", "null", false},
      {we::Destroyed{}, "corvel://destroyed", "null", false},
      {we::Focused{true}, "corvel://focus", "null", false},
      {we::Focused{false}, "corvel://blur", "null", false},
      {we::ScaleFactorChanged{2.0, {960, 1640}}, "corvel://scale-change",
       R"({"scaleFactor":2.0,"size":{"height":1640,"width":960}})", false},
      {we::ThemeChanged{Theme::Dark}, "corvel://theme-changed", R"("dark")", false},
      {we::DragDrop{drag(Kind::Enter, {"/tmp/a.txt", "/tmp/b.png"})}, "corvel://drag-enter",
       R"({"paths":["/tmp/a.txt","/tmp/b.png"],"position":{"x":12.5,"y":40.0}})", true},
      {we::DragDrop{drag(Kind::Over, {})}, "corvel://drag-over", R"({"position":{"x":12.5,"y":40.0}})", true},
      {we::DragDrop{drag(Kind::Drop, {"/tmp/a.txt"})}, "corvel://drag-drop",
       R"({"paths":["/tmp/a.txt"],"position":{"x":12.5,"y":40.0}})", true},
      {we::DragDrop{drag(Kind::Leave, {})}, "corvel://drag-leave", "null", true},
      // A file name that is not UTF-8 (Latin-1 "café") travels with the byte replaced.
      {we::DragDrop{drag(Kind::Drop, {"/tmp/caf\xe9.txt"})}, "corvel://drag-drop",
       "{\"paths\":[\"/tmp/caf\xef\xbf\xbd.txt\"],\"position\":{\"x\":12.5,\"y\":40.0}}", true},
  };
  for (const auto& c : cases) {
    WindowScriptEvent script_event = window_script_event(c.event);
    EXPECT_EQ(script_event.name, c.name);
    EXPECT_EQ(script_event.payload.dump(), c.payload) << c.name;
    EXPECT_EQ(script_event.is_drag, c.is_drag) << c.name;
  }
}

}  // namespace
}  // namespace corvel
