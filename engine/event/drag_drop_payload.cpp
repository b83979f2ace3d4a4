/*
 * Translates a drag-and-drop event into an event name and a JSON body. The kind selects the name
 * and decides whether there is a body at all: a Leave event carries null, the others a position.
 */
#include "engine/event/drag_drop_payload.h"

#include "engine/config/embedded_assets.h"

namespace corvel {

std::string drag_event_name(DragDropEvent::Kind kind) {
  switch (kind) {
    case DragDropEvent::Kind::Enter: return "corvel://drag-enter";
    case DragDropEvent::Kind::Over: return "corvel://drag-over";
    case DragDropEvent::Kind::Drop: return "corvel://drag-drop";
    case DragDropEvent::Kind::Leave: return "corvel://drag-leave";
  }
  return "corvel://drag-leave";
}

nlohmann::json drag_drop_payload(const DragDropEvent& event) {
  if (event.kind == DragDropEvent::Kind::Leave) return nullptr;
  nlohmann::json payload = {{"position", {{"x", event.x}, {"y", event.y}}}};
  // With no paths the key is left out, not sent as an empty array, so readers must check that it
  // exists.
  if (event.paths.empty()) return payload;
  // File names are bytes; JSON text must be UTF-8, so invalid sequences become U+FFFD.
  nlohmann::json& paths = payload["paths"] = nlohmann::json::array();
  for (const std::string& path : event.paths) paths.push_back(utf8_lossy(path));
  return payload;
}

}  // namespace corvel
