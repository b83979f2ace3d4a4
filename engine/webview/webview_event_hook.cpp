/*
 * Emits each webview drag event to scripts under the webview's label, then calls the native
 * listeners; a failed emit is only logged, so the listeners run either way.
 */
#include "engine/webview/webview_event_hook.h"

#include "engine/app_manager.h"
#include "engine/event/drag_drop_payload.h"
#include "engine/event/emit.h"
#include "engine/webview/webview.h"
#include "runtime/log.h"

namespace corvel {

void on_webview_event(const Webview& webview, const WebviewEvent& event) {
  AppManager& manager = *webview.manager();
  const DragDropEvent& drag = event.drag_drop;
  std::string name = drag_event_name(drag.kind);
  auto emitted = emit_webview_event(manager, webview.label(), name, drag_drop_payload(drag));
  if (!emitted) {
    log::debug("corvel::manager::webview", "dropped webview event " + name + ": " + emitted.error().to_string());
  }
  // Listeners get the native event, not the script payload.
  for (const auto& listener : manager.webviews().event_listeners) listener(webview, event);
}

}  // namespace corvel
