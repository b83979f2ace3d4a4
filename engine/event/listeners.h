#pragma once
// The application's event listener registry: native handlers, the queue of operations deferred
// while native handlers run, and the script subscriptions of every webview.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "engine/error.h"
#include "engine/event/emit_args.h"
#include "engine/event/emit_filter.h"
#include "engine/event/event_target.h"

namespace corvel {

class AppManager;
class Webview;

/// What a native handler receives: its own event id and the payload JSON text.
struct Event {
  uint32_t id = 0;  ///<  the id the handler was registered under
  std::string payload;  ///<  the payload as JSON text
};
/// A native event handler.
using EventHandler = std::function<void(const Event&)>;

/// A registered native handler and the target it accepts.
struct Handler {
  EventTarget target;  ///<  the emissions it accepts
  EventHandler callback;  ///<  what runs
};

/// Evaluates a script in one webview.
using ScriptEval = std::function<EngineResult<void>(std::string script)>;
/// Evaluates a script in the webview of a label; a label with no webview is skipped (success).
using WebviewScriptEval = std::function<EngineResult<void>(const std::string& label, std::string script)>;

/// The application's event listener registry: native handlers and every webview's script subscriptions.
class Listeners {
 public:
  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  /// Every subscription, native or script, takes its id from this counter (wrapping).
  uint32_t next_event_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }

  // ---- Native handlers. Safe to call from inside a handler: the operation then runs after the
  // delivery in progress.
  /// A native handler for the event from emissions its target accepts; answers its id.
  uint32_t listen(std::string event, EventTarget target, EventHandler handler);
  /// A handler that runs for the first delivery only, then unsubscribes itself.
  uint32_t once(std::string event, EventTarget target, EventHandler handler);
  /// Removes the native handler with this id.
  void unlisten(uint32_t id);
  /// Drops the native handlers whose target equals `target`.
  void remove_by_target(const EventTarget& target);
  /// Delivers an emission to the native handlers the filter accepts.
  void emit_native(const EmitArgs& args, const EmitFilter& filter);

  // ---- Emission.
  /// Emits to scripts, then to native handlers; answers the first script evaluation error.
  EngineResult<void> emit_filter(AppManager& manager, const EmitArgs& args, const EmitFilter& filter);

  // ---- Script subscriptions.
  /// One emission script per webview label that has matching subscriptions, listing only its ids.
  /// Stops at the first failed evaluation. Evaluates with no lock of its own held.
  EngineResult<void> emit_js(const EmitArgs& args, const EmitFilter& filter, const WebviewScriptEval& eval) const;
  /// Evaluates the subscription script first; records the subscription only when that succeeded.
  EngineResult<uint32_t> listen_js(const Webview& webview, const std::string& event, const EventTarget& target,
                                   uint32_t handler);
  /// The same for a webview known by label, evaluating through `eval`.
  EngineResult<uint32_t> listen_js(const std::string& webview_label, const std::string& event,
                                                                    const EventTarget& target, uint32_t handler, const ScriptEval& eval);
  /// Removes the subscription with this id from every webview's table.
  void unlisten_js(const std::string& event, uint32_t id);
  /// Removes every script subscription of the webview's page.
  void unlisten_all_js(const std::string& webview_label);
  /// How many script subscriptions the webview's page holds.
  size_t js_listener_count(const std::string& webview_label) const;
  /// True when a script subscription to `event` targets this window as `Window` or `WebviewWindow`.
  bool has_js_listener(const std::string& window_label, const std::string& event) const;

  // ---- Clean-up when a webview or window is gone.
  /// Its whole script table and the native handlers aimed at `Webview` with its label.
  void remove_webview(const std::string& label);
  /// The native handlers aimed at `Window` or `WebviewWindow` with its label.
  void remove_window(const std::string& label);

 private:
  struct PendingUnlisten {
    uint32_t id;
  };
  struct PendingListen {
    uint32_t id;
    std::string event;
    Handler handler;
  };
  struct PendingEmit {
    EmitArgs args;
    EmitFilter filter;
  };
  struct PendingRemoveByTarget {
    EventTarget target;
  };
  using Pending = std::variant<PendingUnlisten, PendingListen, PendingEmit, PendingRemoveByTarget>;

  /// Event id -> subscription target.
  using JsHandlers = std::map<uint32_t, EventTarget>;
  using HandlerMap = std::map<std::string, std::map<uint32_t, Handler>>;

  void submit(Pending op);
  void drain();
  std::optional<Pending> take_pending();
  bool has_pending() const;
  void apply(Pending& op);
  void apply_unlisten(uint32_t id);
  void apply_remove_by_target(const EventTarget& target);
  void apply_emit(const PendingEmit& emit) const;

  std::atomic<uint32_t> next_id_{0};

  /// Native handlers are only touched by the thread that set `native_busy_`; nobody waits for it.
  std::atomic_flag native_busy_;
  HandlerMap handlers_;

  mutable std::mutex pending_mutex_;
  std::deque<Pending> pending_;

  mutable std::mutex js_mutex_;
  std::map<std::string, std::map<std::string, JsHandlers>> js_listeners_;
};

}  // namespace corvel
