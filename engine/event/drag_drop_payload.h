#pragma once
// Script event names and payloads of file drag-and-drop, shared by window and webview events.
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/types.h"

namespace corvel {

// "corvel://drag-enter", "corvel://drag-over", "corvel://drag-drop" or "corvel://drag-leave".
std::string drag_event_name(DragDropEvent::Kind kind);
// {paths?, position: {x, y}}; `paths` only when there are some, as text with bytes that are not
// UTF-8 replaced by U+FFFD. Null for a leave.
nlohmann::json drag_drop_payload(const DragDropEvent& event);

}  // namespace corvel
