#pragma once
// The state shared by the runtime, its handle and every dispatcher: the loop's queue, the id
// counters, the window and web-context stores, and the loop's own main-thread state.
#include <gtk/gtk.h>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "runtime/loop/event_proxy.h"
#include "runtime/loop/message.h"
#include "runtime/types.h"
#include "runtime/webview/web_context_store.h"
#include "runtime/windows_store.h"

namespace corvel {

class PortalThemeWatcher;

// A native window event as the toolkit reported it, waiting for the loop.
struct NativeWindowEvent {
  enum class Kind { Resized, Moved, CloseRequested, Destroyed, Focused, ScaleFactorChanged };
  WindowId id = 0;
  Kind kind = Kind::Resized;
  PhysicalPosition position;  // Moved
  bool focused = false;       // Focused
};

// Main-thread state of the running loop.
struct LoopState {
  RunCallback callback;
  std::deque<NativeWindowEvent> native_events;
  GMainLoop* main_loop = nullptr;
  GSource* source = nullptr;
  bool ready_delivered = false;
  std::optional<int> exit_code;
};

class RuntimeContext {
 public:
  RuntimeContext();
  ~RuntimeContext();

  bool is_main_thread() const { return std::this_thread::get_id() == main_thread; }
  // On the main thread the message runs at once; elsewhere it is posted to the loop.
  RuntimeResult<void> send_user_message(Message message);

  uint32_t new_window_id() { return next_window_id.fetch_add(1); }
  uint32_t new_webview_id() { return next_webview_id.fetch_add(1); }
  uint32_t new_window_listener_id() { return next_window_listener_id.fetch_add(1); }
  uint32_t new_webview_listener_id() { return next_webview_listener_id.fetch_add(1); }

  EventProxy proxy;
  WindowIdStore window_ids;
  WebContextStore web_contexts;
  WindowsStore windows;  // main thread only
  LoopState loop;        // main thread only
  const std::thread::id main_thread;
  std::atomic<uint32_t> next_window_id{0};
  std::atomic<uint32_t> next_webview_id{0};
  std::atomic<uint32_t> next_window_listener_id{0};
  std::atomic<uint32_t> next_webview_listener_id{0};
  bool webview_version_reported = false;
  GtkApplication* application = nullptr;  // present when registered with an application id
  std::unique_ptr<PortalThemeWatcher> theme_watcher;
};

// Executes a message on the main thread outside the loop's own handling. The loop-only messages
// (exit requests, window close and destroy) are fatal here.
void handle_user_message(RuntimeContext& context, Message message);

// Request–reply: builds the message around the reply's sending end, sends it and waits for the
// answer. A message dropped unanswered gives FailedToReceiveMessage.
template <class T, class MakeMessage>
RuntimeResult<T> request(RuntimeContext& context, MakeMessage make_message) {
  auto channel = OneShot<T>::make();
  RuntimeResult<void> sent = context.send_user_message(make_message(std::move(channel.first)));
  if (!sent) return fail(sent.error());
  std::optional<T> answer = channel.second.recv();
  if (!answer) return fail(RuntimeError(RuntimeError::Kind::FailedToReceiveMessage));
  return std::move(*answer);
}

// Flattens a request whose answer may itself be an error.
template <class T>
RuntimeResult<T> flatten(RuntimeResult<RuntimeResult<T>> result) {
  if (!result) return fail(result.error());
  return std::move(*result);
}

}  // namespace corvel
