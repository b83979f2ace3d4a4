#pragma once
// The work any thread hands to the main thread through the loop's queue.
#include <optional>
#include <utility>
#include <variant>

#include "runtime/channel.h"
#include "runtime/error.h"
#include "runtime/types.h"
#include "runtime/unique_function.h"

namespace corvel {

class RuntimeContext;
class WindowWrapper;
class WebviewWrapper;

// A window message: the loop-only close and destroy requests, or an operation applied to the
// live window record on the main thread (dropped when the window or its native window is gone).
struct WindowMessage {
  enum class Kind { Close, Destroy, Apply };
  Kind kind = Kind::Apply;
  UniqueFunction<void(WindowWrapper&)> apply;

  static WindowMessage close() { return {Kind::Close, {}}; }
  static WindowMessage destroy() { return {Kind::Destroy, {}}; }
};

// A webview message: a window event synthesised from the webview (drag and drop), delivered by
// the loop, or an operation applied to the live webview record and its window.
struct WebviewMessage {
  enum class Kind { Apply, SynthesizedWindowEvent };
  Kind kind = Kind::Apply;
  UniqueFunction<void(WindowWrapper&, WebviewWrapper&)> apply;
  std::optional<WindowEvent> event;

  static WebviewMessage synthesized(WindowEvent event) {
    return {Kind::SynthesizedWindowEvent, {}, std::move(event)};
  }
};

namespace message {

struct Task {
  UniqueFunction<void()> run;
};
struct RequestExit {
  int code = 0;
};
struct Window {
  WindowId id = 0;
  WindowMessage message;
};
struct Webview {
  WindowId window_id = 0;
  WebviewId webview_id = 0;
  WebviewMessage message;
};
// Loop-wide queries and settings, answered from the display.
struct CursorPosition {
  OneShot<RuntimeResult<std::pair<double, double>>>::Sender reply;
};
struct SetTheme {
  std::optional<Theme> theme;
};
using EventLoopWindowTarget = std::variant<CursorPosition, SetTheme>;
struct CreateWindow {
  WindowId id = 0;
  UniqueFunction<void()> create;  // builds the window and answers its caller
};
struct UserEvent {
  EventLoopMessage message;
};

}  // namespace message

using Message = std::variant<message::Task, message::RequestExit, message::Window, message::Webview,
                             message::EventLoopWindowTarget, message::CreateWindow, message::UserEvent>;

}  // namespace corvel
