/*
 * Carries one loop event of any kind in a variant, which receivers query by type.
 */
#pragma once
// Application-level loop events, delivered to plugins and the application's run callback.
#include <optional>
#include <string>
#include <variant>

#include "runtime/types.h"

namespace corvel {

namespace run_event {
struct Exit {};
struct ExitRequested {
  std::optional<int> code;
  ExitReply reply;
  void prevent_exit() const { reply.send(ExitRequestedEventAction::Prevent); }
};
struct WindowEvent {
  std::string label;
  // The qualifier is needed: inside this struct the bare name means the struct itself.
  corvel::WindowEvent event;
};
struct WebviewEvent {
  std::string label;
  corvel::WebviewEvent event;
};
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct MenuEvent {
  std::string id;
};
}  // namespace run_event

struct RunEvent {
  std::variant<run_event::Exit, run_event::ExitRequested, run_event::WindowEvent, run_event::WebviewEvent,
               run_event::Ready, run_event::Resumed, run_event::MainEventsCleared, run_event::MenuEvent>
      value;
  // Null when the event is of another kind; otherwise the pointer is valid only while this event
  // lives.
  template <class T>
  const T* get() const { return std::get_if<T>(&value); }
};

}  // namespace corvel
