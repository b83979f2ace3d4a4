/*
 * Turns an event name and a JSON value into one delivery through the manager's listener registry.
 * The other functions differ only in the filter they build and all end in emit_filter, so the name
 * check and the serialisation happen in one place.
 */
#include "engine/event/emit.h"

#include "engine/app_manager.h"
#include "engine/event/emit_args.h"
#include "engine/event/event_name.h"

namespace corvel {

EngineResult<void> emit_filter(AppManager& manager, const EmitFilter& filter, const std::string& event,
                               const nlohmann::json& payload) {
  if (!is_event_name_valid(event)) return fail(Error::illegal_event_name(event));
  auto args = EmitArgs::make(event, payload);
  if (!args) return fail(std::move(args).error());
  // An error from here does not mean that nothing was delivered: the registry still submits the
  // event to native handlers after a page failed to take its script.
  return manager.listeners().emit_filter(manager, *args, filter);
}

EngineResult<void> emit(AppManager& manager, const std::string& event, const nlohmann::json& payload) {
  return emit_filter(manager, EmitFilter::all(), event, payload);
}

EngineResult<void> emit_to(AppManager& manager, const EventTarget& target, const std::string& event,
                           const nlohmann::json& payload) {
  return emit_filter(manager, EmitFilter(target), event, payload);
}

EngineResult<void> emit_window_event(AppManager& manager, const std::string& window_label, const std::string& event,
                                     const nlohmann::json& payload) {
  // Not the same as emit_to with a Window target: that one reaches AnyLabel subscriptions and
  // skips WebviewWindow ones, this one does the reverse.
  return emit_filter(manager, EmitFilter::window_scoped(window_label), event, payload);
}

EngineResult<void> emit_webview_event(AppManager& manager, const std::string& webview_label, const std::string& event,
                                      const nlohmann::json& payload) {
  return emit_filter(manager, EmitFilter::webview_scoped(webview_label), event, payload);
}

}  // namespace corvel
