#pragma once
// Application-level loop events, delivered to plugins and the application's run callback.
#include <optional>
#include <string>
#include <variant>

#include "runtime/types.h"

namespace corvel {

/// The kinds of run-loop event.
namespace run_event {
/// The loop has ended; the process exits next.
struct Exit {};
/// The last window closed or an exit was asked for; prevent_exit() keeps the application running.
struct ExitRequested {
  std::optional<int> code;  ///<  the exit code asked for; none when the last window closed
  ExitReply reply;  ///<  where prevent_exit() answers
  /// Keeps the application running.
  void prevent_exit() const { reply.send(ExitRequestedEventAction::Prevent); }
};
/// A window's event (resized, moved, focus, close requested, destroyed, ...).
struct WindowEvent {
  std::string label;  ///<  the window's label
  corvel::WindowEvent event;  ///<  what happened
};
/// A webview's event (drag and drop).
struct WebviewEvent {
  std::string label;  ///< the webview's label
  corvel::WebviewEvent event;  ///< what happened
};
/// The loop has started and the configured windows exist.
struct Ready {};
/// The loop resumed.
struct Resumed {};
/// The loop has handled the events of one turn.
struct MainEventsCleared {};
/// The user activated a menu item.
struct MenuEvent {
  std::string id;  ///<  the item's id
};
}  // namespace run_event

/// One run-loop event, delivered to plugins and the application's run callback.
struct RunEvent {
  std::variant<run_event::Exit, run_event::ExitRequested, run_event::WindowEvent, run_event::WebviewEvent,
               run_event::Ready, run_event::Resumed, run_event::MainEventsCleared, run_event::MenuEvent>
      value;  ///<  the event
  // Null when the event is of another kind; otherwise the pointer is valid only while this event
  // lives.
  template <class T>
  /// The event as kind T, or null when it is of another kind.
  const T* get() const { return std::get_if<T>(&value); }
};

}  // namespace corvel
