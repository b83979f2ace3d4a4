/*
 * Converts each native window event into a named script event with a JSON payload, emits it, and
 * passes the native event on to the application's listeners. The order in on_window_event matters:
 * the close reply comes first, then scripts, then native listeners, and last the removal of a
 * destroyed window's script listeners. A failed emit is only logged, so the later steps still run.
 */
#include "engine/window/window_event_hook.h"

#include "engine/app_manager.h"
#include "engine/event/drag_drop_payload.h"
#include "engine/event/emit.h"
#include "engine/scripts/template.h"
#include "engine/window/window.h"
#include "runtime/log.h"

namespace corvel {

namespace {
// Used for both the emitted event and the listener check in on_window_event, which have to agree
// on the name.
constexpr const char* kCloseRequested = "corvel://close-requested";

nlohmann::json size_json(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

namespace we = window_event;

WindowScriptEvent script_event(const we::Resized& e) { return {"corvel://resize", size_json(e.size)}; }
WindowScriptEvent script_event(const we::Moved& e) {
  return {"corvel://move", {{"x", e.position.x}, {"y", e.position.y}}};
}
WindowScriptEvent script_event(const we::CloseRequested&) { return {kCloseRequested, nullptr}; }
WindowScriptEvent script_event(const we::Destroyed&) { return {"corvel://destroyed", nullptr}; }
WindowScriptEvent script_event(const we::Focused& e) {
  return {e.focused ? "corvel://focus" : "corvel://blur", nullptr};
}
WindowScriptEvent script_event(const we::ScaleFactorChanged& e) {
  return {"corvel://scale-change", {{"scaleFactor", e.scale_factor}, {"size", size_json(e.new_inner_size)}}};
}
WindowScriptEvent script_event(const we::DragDrop& e) {
  // The third field marks a drag, which emit_script_event may route differently.
  return {drag_event_name(e.event.kind), drag_drop_payload(e.event), true};
}
// Never reported on this platform; converted all the same should a runtime report it.
WindowScriptEvent script_event(const we::ThemeChanged& e) {
  return {"corvel://theme-changed", e.theme == Theme::Dark ? "dark" : "light"};
}

void emit_script_event(const Window& window, const WindowScriptEvent& event) {
  AppManager& manager = *window.manager();
  // The level test avoids serializing the payload when debug logging is off.
  if (log::enabled(log::Level::Debug, "corvel::manager")) {
    log::debug("corvel::manager", "window event " + event.name + " of `" + window.label() + "`: " +
                                    scripts::json_text(event.payload));
  }
  // A webview window's drags also reach subscriptions aimed at its webview (same label).
  auto emitted = event.is_drag && window.is_webview_window()
                     ? emit_to(manager, EventTarget::labeled(window.label()), event.name, event.payload)
                     : emit_window_event(manager, window.label(), event.name, event.payload);
  if (!emitted) {
    log::debug("corvel::manager", "dropped window event " + event.name + ": " + emitted.error().to_string());
  }
}
}  // namespace

WindowScriptEvent window_script_event(const WindowEvent& event) {
  // A new alternative in WindowEvent needs its own script_event overload, or this visit does not
  // compile.
  return std::visit([](const auto& e) { return script_event(e); }, event);
}

void on_window_event(const Window& window, const WindowEvent& event) {
  AppManager& manager = *window.manager();
  const std::string& label = window.label();
  // A page listening for the close request decides itself whether the window closes.
  if (const auto* close = std::get_if<window_event::CloseRequested>(&event)) {
    // Sent before the event is emitted, so the answer does not wait for the page's handler.
    // Without a script listener nothing is sent from here.
    if (manager.listeners().has_js_listener(label, kCloseRequested)) close->reply.send(true);
  }
  emit_script_event(window, window_script_event(event));
  for (const auto& listener : manager.windows().event_listeners) listener(window, event);
  if (std::holds_alternative<window_event::Destroyed>(event)) manager.listeners().remove_window(label);
}

}  // namespace corvel
