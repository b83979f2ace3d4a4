#include "engine/event/listeners.h"

#include <memory>
#include <vector>

#include "engine/app_manager.h"
#include "engine/event/event_name.h"
#include "engine/scripts/scripts.h"
#include "engine/webview/webview.h"

namespace corvel {

namespace {
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Clears the busy flag even when a handler throws.
class BusyGuard {
 public:
  explicit BusyGuard(std::atomic_flag& flag) : flag_(flag) {}
  ~BusyGuard() { flag_.clear(std::memory_order_release); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  std::atomic_flag& flag_;
};

template <class Map, class Pred>
void erase_handlers_if(Map& by_event, Pred pred) {
  for (auto event = by_event.begin(); event != by_event.end();) {
    std::erase_if(event->second, pred);
    event = event->second.empty() ? by_event.erase(event) : std::next(event);
  }
}
}  // namespace

// ---- Native handlers -----------------------------------------------------------------------

uint32_t Listeners::listen(std::string event, EventTarget target, EventHandler handler) {
  uint32_t id = next_event_id();
  submit(PendingListen{id, std::move(event), Handler{std::move(target), std::move(handler)}});
  return id;
}

uint32_t Listeners::once(std::string event, EventTarget target, EventHandler handler) {
  uint32_t id = next_event_id();
  // Deliveries queued before the self-removal runs must not call the handler a second time.
  auto fired = std::make_shared<std::atomic<bool>>(false);
  EventHandler wrapper = [this, id, fired, handler = std::move(handler)](const Event& event) {
    if (fired->exchange(true)) return;
    unlisten(id);
    handler(event);
  };
  submit(PendingListen{id, std::move(event), Handler{std::move(target), std::move(wrapper)}});
  return id;
}

void Listeners::unlisten(uint32_t id) { submit(PendingUnlisten{id}); }

void Listeners::remove_by_target(const EventTarget& target) { submit(PendingRemoveByTarget{target}); }

void Listeners::emit_native(const EmitArgs& args, const EmitFilter& filter) { submit(PendingEmit{args, filter}); }

// Every native operation goes through the queue. Whoever holds the busy flag applies queued
// operations in order; a caller that finds it taken (a handler emitting, listening or
// unlistening in turn, or another thread) leaves its operation queued and returns at once.
void Listeners::submit(Pending op) {
  {
    std::lock_guard lock(pending_mutex_);
    pending_.push_back(std::move(op));
  }
  drain();
}

void Listeners::drain() {
  while (true) {
    if (native_busy_.test_and_set(std::memory_order_acquire)) return;
    bool applied = false;
    {
      BusyGuard guard(native_busy_);
      if (auto op = take_pending()) {
        apply(*op);
        applied = true;
      }
    }
    // An operation queued between our empty take and the release would otherwise sit until the
    // next emission.
    if (!applied && !has_pending()) return;
  }
}

std::optional<Listeners::Pending> Listeners::take_pending() {
  std::lock_guard lock(pending_mutex_);
  if (pending_.empty()) return std::nullopt;
  Pending op = std::move(pending_.front());
  pending_.pop_front();
  return op;
}

bool Listeners::has_pending() const {
  std::lock_guard lock(pending_mutex_);
  return !pending_.empty();
}

void Listeners::apply(Pending& op) {
  std::visit(Overloaded{
                 [&](PendingUnlisten& o) { apply_unlisten(o.id); },
                 [&](PendingListen& o) { handlers_[o.event].insert_or_assign(o.id, std::move(o.handler)); },
                 [&](PendingEmit& o) { apply_emit(o); },
                 [&](PendingRemoveByTarget& o) { apply_remove_by_target(o.target); },
             },
             op);
}

void Listeners::apply_unlisten(uint32_t id) {
  erase_handlers_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void Listeners::apply_remove_by_target(const EventTarget& target) {
  erase_handlers_if(handlers_, [&target](const auto& entry) { return entry.second.target == target; });
}

void Listeners::apply_emit(const PendingEmit& emit) const {
  auto it = handlers_.find(emit.args.event);
  if (it == handlers_.end()) return;
  for (const auto& [id, handler] : it->second) {
    if (emit.filter.accepts(handler.target)) handler.callback(Event{id, emit.args.payload});
  }
}

// ---- Emission ------------------------------------------------------------------------------

EngineResult<void> Listeners::emit_filter(AppManager& manager, const EmitArgs& args, const EmitFilter& filter) {
  // Each webview is looked up on its own, so no registry lock is held while a script is posted.
  EngineResult<void> scripts_result = emit_js(args, filter, [&manager](const std::string& label, std::string script) {
    auto webview = manager.webviews().get(label);
    if (!webview) return EngineResult<void>();
    return webview->eval_callback(std::move(script));
  });
  // Native handlers are reached even when a page failed to take the script.
  emit_native(args, filter);
  return scripts_result;
}

// ---- Script subscriptions ------------------------------------------------------------------

EngineResult<void> Listeners::emit_js(const EmitArgs& args, const EmitFilter& filter,
                                      const WebviewScriptEval& eval) const {
  // Scripts are built under the table's lock and evaluated after it: evaluating takes the
  // webview's own locks, which must never be taken inside this one. A subscription recorded
  // before this emission had its script posted first, so the page knows every id it is sent.
  std::vector<std::pair<std::string, std::string>> deliveries;
  {
    std::lock_guard lock(js_mutex_);
    for (const auto& [label, by_event] : js_listeners_) {
      auto subscriptions = by_event.find(args.event);
      if (subscriptions == by_event.end()) continue;
      std::vector<uint32_t> ids;
      for (const auto& [id, target] : subscriptions->second) {
        if (filter.accepts(target)) ids.push_back(id);
      }
      if (!ids.empty()) deliveries.emplace_back(label, scripts::emit_script(args.event, args.payload, ids));
    }
  }
  for (auto& [label, script] : deliveries) {
    if (auto evaluated = eval(label, std::move(script)); !evaluated) return evaluated;
  }
  return {};
}

EngineResult<uint32_t> Listeners::listen_js(const Webview& webview, const std::string& event, const EventTarget& target,
                                            uint32_t handler) {
  return listen_js(webview.label(), event, target, handler,
                   [&webview](std::string script) { return webview.eval(std::move(script)); });
}

EngineResult<uint32_t> Listeners::listen_js(const std::string& webview_label, const std::string& event,
                                            const EventTarget& target, uint32_t handler, const ScriptEval& eval) {
  // The name goes into the page's script verbatim.
  if (!is_event_name_valid(event)) return fail(Error::illegal_event_name(event));
  uint32_t id = next_event_id();
  auto evaluated = eval(scripts::listen_script(event, target.to_json().dump(), handler, id));
  if (!evaluated) return fail(std::move(evaluated).error());
  std::lock_guard lock(js_mutex_);
  js_listeners_[webview_label][event].insert_or_assign(id, target);
  return id;
}

void Listeners::unlisten_js(const std::string& event, uint32_t id) {
  std::lock_guard lock(js_mutex_);
  for (auto& [label, by_event] : js_listeners_) {
    auto subscriptions = by_event.find(event);
    if (subscriptions == by_event.end()) continue;
    subscriptions->second.erase(id);
    if (subscriptions->second.empty()) by_event.erase(subscriptions);
  }
}

void Listeners::unlisten_all_js(const std::string& webview_label) {
  std::lock_guard lock(js_mutex_);
  js_listeners_.erase(webview_label);
}

size_t Listeners::js_listener_count(const std::string& webview_label) const {
  std::lock_guard lock(js_mutex_);
  auto found = js_listeners_.find(webview_label);
  if (found == js_listeners_.end()) return 0;
  size_t count = 0;
  for (const auto& [event, handlers] : found->second) count += handlers.size();
  return count;
}

bool Listeners::has_js_listener(const std::string& window_label, const std::string& event) const {
  using Kind = EventTarget::Kind;
  std::lock_guard lock(js_mutex_);
  for (const auto& [label, by_event] : js_listeners_) {
    auto subscriptions = by_event.find(event);
    if (subscriptions == by_event.end()) continue;
    for (const auto& [id, target] : subscriptions->second) {
      bool aims_window = target.kind() == Kind::Window || target.kind() == Kind::WebviewWindow;
      if (aims_window && target.label() == window_label) return true;
    }
  }
  return false;
}

// ---- Clean-up ------------------------------------------------------------------------------

void Listeners::remove_webview(const std::string& label) {
  unlisten_all_js(label);
  remove_by_target(EventTarget::webview(label));
}

void Listeners::remove_window(const std::string& label) {
  remove_by_target(EventTarget::window(label));
  remove_by_target(EventTarget::webview_window(label));
}

}  // namespace corvel
