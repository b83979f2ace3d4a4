#pragma once
// Every script the engine injects into pages or evaluates in them, rendered from the embedded
// sources (engine/scripts/*.js) or built from their fixed one-line forms.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"

namespace corvel::scripts {

inline constexpr std::string_view kOsName = "linux";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__CORVEL_CHANNEL__|fetch";
inline constexpr std::string_view kChannelIdHeader = "Corvel-Channel-Id";

// --- Bridge (invoke) ---

// The payload encoder function, as inserted into the invoke initialization script.
std::string_view process_ipc_message_fn();
// The sender of invoke messages; rendered once per process with the invoke key.
std::string invoke_initialization_script(std::string_view invoke_key);
// `isCorvel` and `__CORVEL_INTERNALS__` with an empty `plugins` object.
std::string engine_globals_script();
std::string metadata_script(std::string_view window_label, std::string_view webview_label);
// Freeze-prototype, pattern, ipc, core and event-dispatch scripts inside one function scope.
// `pattern_json` is the serialized pattern object, e.g. {"pattern":"brownfield"}.
std::string init_bundle_script(bool freeze_prototype, std::string_view pattern_json, std::string_view isolation_origin,
                               bool use_https_scheme);

// --- Events ---

std::string event_listeners_function_name();
std::string event_listeners_object_name();
// Calls the dispatch function with one emission for the given event ids.
std::string emit_script(std::string_view event, std::string_view payload_json, const std::vector<uint32_t>& ids);
// Registers event id -> {target, handlerId} in the page-side listener object.
std::string listen_script(std::string_view event, std::string_view target_json, uint32_t handler_id,
                          uint32_t event_id);
// Unregisters the page callback of a listener; both arguments are script expressions.
std::string unlisten_js_script(std::string_view event_expr, std::string_view id_expr);
// Defines `__CORVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener`.
std::string event_plugin_initialization_script();

// --- Plugins and webview helpers ---

std::string path_plugin_script();
std::string drag_region_script();
std::string zoom_hotkeys_script();

// --- Responses, callbacks and channels ---

// "window.__CORVEL_INTERNALS__.runCallback(<id>, <value>)".
std::string callback_script(uint32_t id, std::string_view value_expr);
// The script expression for a JSON text: the text itself, or the JSON.parse form for large objects
// and arrays. Fails when the text is not JSON.
EngineResult<std::string> callback_value_expression(std::string_view json_text);
// "[1,2,3]": bytes as a JSON array of numbers.
std::string json_byte_array(const std::vector<uint8_t>& bytes);
// "new Uint8Array([...]).buffer"
std::string bytes_value(const std::vector<uint8_t>& bytes);
// "{ message: <json>, index: <n> }"
std::string script_channel_message_value(std::string_view json_text, uint64_t index);
// "{ message: new Uint8Array([...]).buffer, index: <n> }"
std::string script_channel_bytes_value(const std::vector<uint8_t>& bytes, uint64_t index);
// "{ end: true, index: <n> }"
std::string script_channel_end_value(uint64_t index);
// Fetches queued data `data_id` and hands it to the callback channel's page callback.
std::string channel_fetch_script(uint32_t data_id, uint32_t callback_id);
// The same for a script channel, wrapping the fetched data with its index.
std::string script_channel_fetch_script(uint32_t data_id, uint32_t callback_id, uint64_t index);

}  // namespace corvel::scripts
