/*
 * Builds the script text that the engine runs in a page. Start-up scripts are rendered from
 * embedded templates, with smaller scripts rendered first and inserted into larger ones, while
 * event, callback and channel scripts are mostly joined from strings. Values meant for a callback
 * are first made into script expressions, then wrapped in a runCallback call. Many parameters are
 * pasted in unquoted, so callers must pass valid JSON or script where a name ends in _json or
 * _expr.
 */
#include "engine/scripts/scripts.h"

#include <nlohmann/json.hpp>

#include "engine/scripts/script_sources.h"
#include "engine/json/json_text.h"
#include "engine/scripts/template.h"

namespace corvel::scripts {

namespace {

// The start-up, emit, listen and unlisten scripts meet in the page through these two names, so
// each must use the same constant or listeners would not be found.
constexpr std::string_view kListenersFunctionName = "__internal_unstable_listeners_function_id__";
constexpr std::string_view kListenersObjectName = "__internal_unstable_listeners_object_id__";

// Above this size an object or array is cheaper for the page to parse as a string literal.
constexpr size_t kJsonParseThreshold = 10240;
// Longest string literal the page's engine accepts.
constexpr size_t kMaxJsonParseLiteral = (size_t{1} << 30) - 2;

std::string json_string(std::string_view text) { return json_text(nlohmann::json(std::string(text))); }

// Body of a single-quoted script string. Valid event names pass unchanged; anything else
// cannot close the literal.
std::string single_quoted_body(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A quote or backslash gets a backslash in front, so it's becomes it\'s.
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // These are U+2028 and U+2029, three bytes each in UTF-8, which older script engines treat
      // as line ends inside a string literal. The loop's own increment passes the first byte and
      // the line below skips the other two.
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}


std::string ids_array(const std::vector<uint32_t>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(ids[i]);
  }
  return out + "]";
}

// The value is a script expression evaluated inside the then callback, so it may refer to
// `response`. If the fetch is rejected, the error goes to the console and the callback is not run.
std::string fetch_script(uint32_t data_id, uint32_t callback_id, std::string_view value) {
  return "window.__CORVEL_INTERNALS__.invoke('" + std::string(kChannelFetchCommand) + "', null, { headers: { '" +
         std::string(kChannelIdHeader) + "': '" + std::to_string(data_id) +
         "' } }).then((response) => window.__CORVEL_INTERNALS__.runCallback(" + std::to_string(callback_id) + ", " +
         std::string(value) + ")).catch(console.error)";
}

std::string pattern_script(std::string_view pattern_json) {
  return render_holes(source::pattern, {{"__TEMPLATE_pattern__", json_parse_literal(pattern_json)}});
}

std::string ipc_script(std::string_view isolation_origin) {
  return render_template(source::ipc, {{"isolation_origin", std::string(isolation_origin)}}, {});
}

std::string core_script(bool use_https_scheme) {
  return render_template(source::core,
                         {{"os_name", std::string(kOsName)}, {"protocol_scheme", use_https_scheme ? "https" : "http"}},
                         {});
}

std::string event_initialization_script() {
  return render_template(source::event_initialization, {},
                         {{"function_name", std::string(kListenersFunctionName)},
                          {"listeners_object_name", std::string(kListenersObjectName)}});
}

}  // namespace

std::string_view process_ipc_message_fn() { return source::process_ipc_message; }

std::string invoke_initialization_script(std::string_view invoke_key) {
  return render_template(source::invoke_initialization,
                         {{"invoke_key", std::string(invoke_key)},
                          {"os_name", std::string(kOsName)},
                          {"fetch_channel_data_command", std::string(kChannelFetchCommand)}},
                         {{"process_ipc_message_fn", std::string(source::process_ipc_message)}});
}

std::string engine_globals_script() { return std::string(source::globals); }

// Labels become JSON strings before they are inserted, so a quote inside a label does not end the
// literal.
std::string metadata_script(std::string_view window_label, std::string_view webview_label) {
  return render_template(source::metadata, {},
                         {{"window_label", json_string(window_label)}, {"webview_label", json_string(webview_label)}});
}

std::string init_bundle_script(bool freeze_prototype, std::string_view pattern_json, std::string_view isolation_origin,
                               bool use_https_scheme) {
  // Without prototype freezing its slot is filled with empty text; the other parts are always
  // rendered.
  return render_template(source::init_bundle, {},
                         {{"freeze_prototype", freeze_prototype ? std::string(source::freeze_prototype) : ""},
                          {"pattern_script", pattern_script(pattern_json)},
                          {"ipc_script", ipc_script(isolation_origin)},
                          {"core_script", core_script(use_https_scheme)},
                          {"event_initialization_script", event_initialization_script()}});
}

std::string event_listeners_function_name() { return std::string(kListenersFunctionName); }

std::string event_listeners_object_name() { return std::string(kListenersObjectName); }

// Does nothing in a page where the listener function is not installed, because of the `fn &&`
// test. For ids 3 and 7 the call's last argument is [3,7]. The surrounding function keeps `fn` out
// of the page's global scope.
std::string emit_script(std::string_view event, std::string_view payload_json, const std::vector<uint32_t>& ids) {
  return "(function () { const fn = window['" + std::string(kListenersFunctionName) + "']; fn && fn({event: '" +
         single_quoted_body(event) + "', payload: " + std::string(payload_json) + "}, " + ids_array(ids) + ") })()";
}

std::string listen_script(std::string_view event, std::string_view target_json, uint32_t handler_id,
                          uint32_t event_id) {
  return render_template(source::listen, {},
                         {{"listeners_object_name", std::string(kListenersObjectName)},
                          {"event", single_quoted_body(event)},
                          {"target", std::string(target_json)},
                          {"handler_id", std::to_string(handler_id)},
                          {"event_id", std::to_string(event_id)}});
}

// Both arguments are script expressions, not values: unlike in listen_script, the event is not
// quoted here, so a literal name must arrive with its quotes.
std::string unlisten_js_script(std::string_view event_expr, std::string_view id_expr) {
  return render_template(source::unlisten, {},
                         {{"listeners_object_name", std::string(kListenersObjectName)},
                          {"event", std::string(event_expr)},
                          {"event_id", std::string(id_expr)}});
}

std::string event_plugin_initialization_script() {
  // The strings passed here are the arrow function's own parameter names, so the rendered body
  // reads whatever the page passes in.
  return render_template(source::event_plugin_initialization, {},
                         {{"unregister_listener", "(event, eventId) => " + unlisten_js_script("event", "eventId")}});
}

std::string path_plugin_script() {
  return render_template(source::path_plugin, {{"sep", "/"}, {"delimiter", ":"}}, {});
}

std::string drag_region_script() { return std::string(source::drag_region); }

std::string zoom_hotkeys_script() {
  return render_template(source::zoom_hotkeys, {{"os_name", std::string(kOsName)}}, {});
}

// The expression is pasted as it stands; callback_value_expression and the value builders below
// produce text fit for it.
std::string callback_script(uint32_t id, std::string_view value_expr) {
  return "window.__CORVEL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + std::string(value_expr) + ")";
}

// Checks the JSON before it can become script, then returns either the text itself or a
// string-literal form for the page to parse. Malformed input gives a JSON error and no script.
EngineResult<std::string> callback_value_expression(std::string_view json_text) {
  if (!is_json_text(json_text)) {
    // Parse again only to get the reader's account of the fault.
    try {
      [[maybe_unused]] const auto parsed = parse_json_text(json_text);
    } catch (const nlohmann::json::exception& e) {
      return fail(Error::json(e.what()));
    }
    // Reached only if the parser accepts text that the check above refused; it is still an error.
    return fail(Error::json("invalid JSON text"));
  }
  // The size test comes first, so front() is never called on empty text. An array of 10240 bytes
  // is pasted as is, one of 10241 bytes qualifies for the literal; a long plain string does not,
  // whatever its size.
  const bool large_structure =
      json_text.size() > kJsonParseThreshold && (json_text.front() == '{' || json_text.front() == '[');
  // The literal's size is computed before it is built, so a text that would be too long falls back
  // to being pasted directly.
  if (large_structure && json_parse_literal_size(json_text) < kMaxJsonParseLiteral) {
    return json_parse_literal(json_text);
  }
  return std::string(json_text);
}

std::string json_byte_array(const std::vector<uint8_t>& bytes) {
  std::string out = "[";
  // A byte needs at most three digits and a comma, and the brackets take two more, so the loop
  // never has to reallocate. Bytes 0 and 255 give "[0,255]", 7 characters within the 10 reserved.
  out.reserve(bytes.size() * 4 + 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(bytes[i]);
  }
  return out + "]";
}

std::string bytes_value(const std::vector<uint8_t>& bytes) {
  // The trailing .buffer hands the page an ArrayBuffer instead of the typed array.
  return "new Uint8Array(" + json_byte_array(bytes) + ").buffer";
}

std::string script_channel_message_value(std::string_view json_text, uint64_t index) {
  return "{ message: " + std::string(json_text) + ", index: " + std::to_string(index) + " }";
}

std::string script_channel_bytes_value(const std::vector<uint8_t>& bytes, uint64_t index) {
  return "{ message: " + bytes_value(bytes) + ", index: " + std::to_string(index) + " }";
}

// The end marker has an index like a message does, but `end: true` takes the place of the message
// field.
std::string script_channel_end_value(uint64_t index) { return "{ end: true, index: " + std::to_string(index) + " }"; }

std::string channel_fetch_script(uint32_t data_id, uint32_t callback_id) {
  return fetch_script(data_id, callback_id, "response");
}

std::string script_channel_fetch_script(uint32_t data_id, uint32_t callback_id, uint64_t index) {
  // `response` is the parameter of the then callback in fetch_script, so this text only works
  // there. Index 5 gives { message: response, index: 5 }.
  return fetch_script(data_id, callback_id, "{ message: response, index: " + std::to_string(index) + " }");
}

}  // namespace corvel::scripts
