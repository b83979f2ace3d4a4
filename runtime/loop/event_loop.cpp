/*
 * Feeds the engine callback from GLib's default main context through a source of its own, which
 * becomes ready as soon as there is something to deliver. One dispatch handles one batch: Ready
 * the first time, then the waiting native window events, then the posted messages, then
 * MainEventsCleared. Closing a window and exiting both ask first and act only if the answer, read
 * back right after the calls, does not prevent it. Closing merely releases the native window; its
 * Destroyed event later removes the record, and removing the last one asks to exit.
 */
#include "runtime/loop/event_loop.h"

#include <cstdlib>
#include <type_traits>

#include "runtime/window/cursor_position.h"
#include "runtime/fatal.h"
#include "runtime/webview/webview_bounds.h"
#include "runtime/window/window_geometry.h"
#include "runtime/window/window_theme.h"

namespace corvel {
namespace {

// The loop's own GLib source: ready while the engine has not seen Ready yet, while native window
// events wait, or while the queue holds messages. Posting wakes the default main context.
struct LoopSource {
  // Must stay the first member: GLib allocates the whole struct but hands out a GSource*, which
  // the callbacks below cast back to LoopSource.
  GSource base;
  RuntimeContext* context;
};

// Counts an undelivered Ready as work, so the first turn dispatches even when nothing has been
// posted.
bool has_work(const RuntimeContext& context) {
  return !context.loop.ready_delivered || !context.loop.native_events.empty() || context.proxy.has_pending();
}

void deliver(RuntimeContext& context, RuntimeRunEvent event) { context.loop.callback(std::move(event)); }

void handle_native_event(RuntimeContext& context, const NativeWindowEvent& event) {
  using Kind = NativeWindowEvent::Kind;
  switch (event.kind) {
    // The size is read from the window at delivery, not taken from the event, so several queued
    // resizes each report the size the window has by then.
    case Kind::Resized: {
      WindowWrapper* window = context.windows.find_live(event.id);
      if (!window) return;
      emit_window_event(context, event.id, window_event::Resized{inner_size(window->window)});
      apply_auto_bounds(context, event.id);
      return;
    }
    case Kind::Moved:
      emit_window_event(context, event.id, window_event::Moved{event.position});
      return;
    case Kind::Focused:
      emit_window_event(context, event.id, window_event::Focused{event.focused});
      return;
    case Kind::ScaleFactorChanged: {
      WindowWrapper* window = context.windows.find_live(event.id);
      if (!window) return;
      emit_window_event(context, event.id,
                        window_event::ScaleFactorChanged{scale_factor(window->window), inner_size(window->window)});
      return;
    }
    case Kind::CloseRequested:
      on_close_requested(context, event.id);
      return;
    case Kind::Destroyed:
      // Emitted before the record is removed, because emit_window_event finds label and listeners
      // through that record and would otherwise return silently.
      emit_window_event(context, event.id, window_event::Destroyed{});
      if (context.windows.remove(event.id) && context.windows.empty()) exit_request(context, std::nullopt);
      return;
  }
}

// Takes out the kinds that only the loop may handle before passing the rest on;
// handle_user_message ends in fatal() for RequestExit, Close and Destroy.
void handle_loop_message(RuntimeContext& context, Message message) {
  if (auto* exit = std::get_if<message::RequestExit>(&message)) return exit_request(context, exit->code);
  if (auto* window = std::get_if<message::Window>(&message)) {
    if (window->message.kind == WindowMessage::Kind::Close) return on_close_requested(context, window->id);
    if (window->message.kind == WindowMessage::Kind::Destroy) return on_window_close(context, window->id);
  }
  if (auto* webview = std::get_if<message::Webview>(&message)) {
    if (webview->message.kind == WebviewMessage::Kind::SynthesizedWindowEvent) {
      return emit_window_event(context, webview->window_id, *webview->message.event);
    }
  }
  if (auto* user = std::get_if<message::UserEvent>(&message)) {
    return deliver(context, runtime_event::UserEvent{std::move(user->message)});
  }
  handle_user_message(context, std::move(message));
}

void dispatch_batch(RuntimeContext& context) {
  if (!context.loop.ready_delivered) {
    context.loop.ready_delivered = true;
    deliver(context, runtime_event::Ready{});
  }
  std::deque<NativeWindowEvent> native;
  // Swapping first lets handlers push new native events without disturbing the iteration; those
  // wait for the next batch. Messages they post still join this one, since the proxy is drained
  // only afterwards.
  native.swap(context.loop.native_events);
  for (const NativeWindowEvent& event : native) handle_native_event(context, event);
  for (Message& message : context.proxy.take()) handle_loop_message(context, std::move(message));
  deliver(context, runtime_event::MainEventsCleared{});
}

// With no timeout of its own, this source lets the poll sleep until another source is due or
// EventProxy::post wakes the context. The check after the poll then sees the new message.
gboolean source_prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  return has_work(*reinterpret_cast<LoopSource*>(source)->context);
}

gboolean source_check(GSource* source) { return has_work(*reinterpret_cast<LoopSource*>(source)->context); }

gboolean source_dispatch(GSource* source, GSourceFunc, gpointer) {
  dispatch_batch(*reinterpret_cast<LoopSource*>(source)->context);
  return G_SOURCE_CONTINUE;
}

GSourceFuncs source_funcs = {source_prepare, source_check, source_dispatch, nullptr, nullptr, nullptr};

GSource* attach_loop_source(RuntimeContext& context) {
  GSource* source = g_source_new(&source_funcs, sizeof(LoopSource));
  // Set before attaching, since prepare reads it. The pointer is not owned, so the context has to
  // outlive the source.
  reinterpret_cast<LoopSource*>(source)->context = &context;
  g_source_set_name(source, "corvel runtime loop");
  g_source_attach(source, g_main_context_default());
  return source;
}

}  // namespace

// The callback is stored before the source is attached because the first dispatch already uses it.
// After the loop the proxy closes before Exit is delivered, so a message posted from that last
// callback fails instead of waiting in a queue that is no longer read.
void run_event_loop(const std::shared_ptr<RuntimeContext>& context, RunCallback callback) {
  context->loop.callback = std::move(callback);
  context->loop.main_loop = g_main_loop_new(g_main_context_default(), FALSE);
  context->loop.source = attach_loop_source(*context);
  g_main_loop_run(context->loop.main_loop);
  context->proxy.close();
  deliver(*context, runtime_event::Exit{});
  std::exit(context->loop.exit_code.value_or(0));
}

// Needs no wakeup: it runs on the main thread, and the source's prepare step looks at this queue
// before the next poll.
void push_native_event(RuntimeContext& context, NativeWindowEvent event) {
  context.loop.native_events.push_back(event);
}

void emit_window_event(RuntimeContext& context, WindowId id, const WindowEvent& event) {
  WindowWrapper* window = context.windows.find(id);
  if (!window) return;
  // Label and listeners are copied out because the callback may cause the record to go away; the
  // shared pointer keeps the listener map alive for the call that follows.
  std::string label = window->label;
  std::shared_ptr<ListenerMap<WindowEvent>> listeners = window->listeners;
  deliver(context, runtime_event::WindowEvent{std::move(label), event});
  listeners->call(event);
}

// The answer counts only if it is given during the callback, as the reply is read immediately
// afterwards; no answer means exit. The engine is asked on each request, but a code once set
// stays: after an exit with code 3, a later request without a code leaves it at 3.
void exit_request(RuntimeContext& context, std::optional<int> code) {
  ExitReply reply;
  deliver(context, runtime_event::ExitRequested{code, reply});
  if (reply.try_recv() == ExitRequestedEventAction::Prevent) return;
  // The first decided exit wins; the loop ends after the current batch.
  if (context.loop.exit_code) return;
  context.loop.exit_code = code.value_or(0);
  if (context.loop.main_loop) g_main_loop_quit(context.loop.main_loop);
}

void on_close_requested(RuntimeContext& context, WindowId id) {
  WindowWrapper* window = context.windows.find_live(id);
  if (!window) return;
  std::string label = window->label;
  std::shared_ptr<ListenerMap<WindowEvent>> listeners = window->listeners;
  // One reply serves both the listeners and the callback. No answer lets the window close, and
  // on_window_close looks the window up again by id instead of trusting the pointer from before
  // the calls.
  CloseReply reply;
  listeners->call(window_event::CloseRequested{reply});
  deliver(context, runtime_event::WindowEvent{std::move(label), window_event::CloseRequested{reply}});
  if (reply.try_recv() == true) return;
  on_window_close(context, id);
}

void on_window_close(RuntimeContext& context, WindowId id) {
  if (WindowWrapper* window = context.windows.find(id)) window->release_native();
}

void handle_user_message(RuntimeContext& context, Message message) {
  std::visit(
      [&context](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, message::Task>) {
          m.run();
        } else if constexpr (std::is_same_v<M, message::RequestExit>) {
          fatal("cannot handle RequestExit on the main thread");
        } else if constexpr (std::is_same_v<M, message::Window>) {
          if (m.message.kind == WindowMessage::Kind::Close) fatal("cannot handle `WindowMessage::Close` on the main thread");
          if (m.message.kind == WindowMessage::Kind::Destroy) {
            fatal("cannot handle `WindowMessage::Destroy` on the main thread");
          }
          if (WindowWrapper* window = context.windows.find_live(m.id)) m.message.apply(*window);
        } else if constexpr (std::is_same_v<M, message::Webview>) {
          if (m.message.kind == WebviewMessage::Kind::SynthesizedWindowEvent) {
            // Window events reach the engine only from the loop itself.
            (void)context.proxy.post(std::move(m));
            return;
          }
          // The webview is looked up through its window, so the operation is dropped when either
          // of them is gone by the time the message is handled.
          WindowWrapper* window = context.windows.find_live(m.window_id);
          WebviewWrapper* webview = window ? window->find_webview(m.webview_id) : nullptr;
          if (webview && webview->alive()) m.message.apply(*window, *webview);
        } else if constexpr (std::is_same_v<M, message::EventLoopWindowTarget>) {
          if (auto* query = std::get_if<message::CursorPosition>(&m)) query->reply.send(cursor_position());
          if (auto* theme = std::get_if<message::SetTheme>(&m)) set_dark_preference(theme->theme);
        } else if constexpr (std::is_same_v<M, message::CreateWindow>) {
          m.create();
        } else if constexpr (std::is_same_v<M, message::UserEvent>) {
          (void)context.proxy.post(std::move(m));
        }
      },
      message);
}

}  // namespace corvel
