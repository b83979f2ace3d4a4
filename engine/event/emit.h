#pragma once
// Emission entry points of the application: the event name is checked first
// (`IllegalEventName`), then the payload is written once and delivered to scripts and native
// handlers.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/error.h"
#include "engine/event/emit_filter.h"
#include "engine/event/event_target.h"

namespace corvel {

class AppManager;

/// Every listener of the event, whatever its target.
EngineResult<void> emit(AppManager& manager, const std::string& event, const nlohmann::json& payload);
/// Listeners whose target accepts an emission aimed at `target`.
EngineResult<void> emit_to(AppManager& manager, const EventTarget& target, const std::string& event,
                           const nlohmann::json& payload);
/// Listeners accepted by `filter`.
EngineResult<void> emit_filter(AppManager& manager, const EmitFilter& filter, const std::string& event,
                               const nlohmann::json& payload);
/// A window's own event: `Any`, and `Window` or `WebviewWindow` with its label.
EngineResult<void> emit_window_event(AppManager& manager, const std::string& window_label, const std::string& event,
                                     const nlohmann::json& payload);
/// A webview's own event: `Any`, and `Webview` or `WebviewWindow` with its label.
EngineResult<void> emit_webview_event(AppManager& manager, const std::string& webview_label, const std::string& event,
                                      const nlohmann::json& payload);

}  // namespace corvel
