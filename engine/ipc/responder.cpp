/*
 * Carries the answer of an invoke back to the page in one of two ways. On the custom scheme it
 * becomes an HTTP response with status 200 even for an error, and the Corvel-Response header tells
 * the two apart. On the message path, message_delivery chooses between a channel and a script run
 * in the webview that calls the success or the error callback.
 */
#include "engine/ipc/responder.h"

#include <string_view>
#include <utility>

#include "engine/ipc/channel.h"
#include "engine/scripts/scripts.h"
#include "engine/scripts/template.h"
#include "runtime/fatal.h"

namespace corvel {

namespace {

// The callback script for `id`, or, when the text cannot be formatted, the error callback with
// the reason.
std::string callback_or_failure_script(CallbackFn id, CallbackFn error_id, std::string_view json_text) {
  auto script = format_callback_script(id, json_text);
  if (script) return std::move(*script);
  // The reason is encoded as a JSON string first, because the script formatter takes JSON text. If
  // even that is refused, there is no callback left to tell.
  auto fallback = format_callback_script(error_id, scripts::json_text(nlohmann::json(script.error())));
  if (!fallback) fatal("unable to serialize response error string to json");
  return std::move(*fallback);
}

// What every answer on the scheme carries so that the page may read it.
constexpr std::pair<std::string_view, std::string_view> kCorsHeaders[] = {
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Expose-Headers", "Corvel-Response"},
};

// The headers of an answer, into the response's new map: appended, as none is there yet.
void answer_headers(HttpResponse& out, std::string_view content_type, std::string_view verdict) {
  out.headers.append("Content-Type", content_type);
  out.headers.append("Corvel-Response", verdict);
  for (const auto& [name, value] : kCorsHeaders) out.headers.append(name, value);
}

}  // namespace

void add_cors_headers(HttpResponse& response) {
  // Set, not appended: this response was filled elsewhere and may carry these names already.
  for (const auto& [name, value] : kCorsHeaders) response.headers.set(name, value);
}

HttpResponse invoke_http_response(InvokeResponse response) {
  HttpResponse out;
  out.status = 200;
  // The error case is settled first, as body() is meant for a successful response only.
  if (!response.is_ok()) {
    answer_headers(out, "application/json", "error");
    out.body = HttpBody::text(scripts::json_text(response.error().value));
  } else if (InvokeResponseBody& body = response.body(); body.is_raw()) {
    answer_headers(out, "application/octet-stream", "ok");
    out.body = std::move(body.raw());
  } else {
    answer_headers(out, "application/json", "ok");
    out.body = HttpBody::text(std::move(body.json()));
  }
  return out;
}

OwnedInvokeResponder custom_scheme_responder(Responder respond) {
  // The webview, the command and both callback ids go unused: the reply belongs to the HTTP
  // request, so the page needs no script to receive it.
  return [respond = std::move(respond)](const Webview&, const std::string&, InvokeResponse response, uint32_t,
                                        uint32_t) { respond(invoke_http_response(std::move(response))); };
}

bool channel_allowed(bool custom_protocol_ipc_blocked, std::string_view cmd) {
  return !custom_protocol_ipc_blocked && cmd != kFetchChannelDataCommand;
}

// Errors go by script even where a channel is allowed. Of the successes, raw bytes and JSON
// objects or arrays take the channel, while short values such as `5`, `"ok"` or `null` go by
// script.
MessageDelivery message_delivery(const InvokeResponse& response, bool channel_allowed) {
  if (!response.is_ok()) return MessageDelivery::ErrorScript;
  if (!channel_allowed) return MessageDelivery::SuccessScript;
  const InvokeResponseBody& body = response.body();
  if (body.is_raw()) return MessageDelivery::Channel;
  const std::string& text = body.json();
  // Looks at the first character only, so the text must not start with space: ` {}` would go by
  // script. The empty test guards front().
  const bool structure = !text.empty() && (text.front() == '{' || text.front() == '[');
  return structure ? MessageDelivery::Channel : MessageDelivery::SuccessScript;
}

OwnedInvokeResponder message_path_responder(bool custom_protocol_ipc_blocked) {
  return [custom_protocol_ipc_blocked](const Webview& webview, const std::string& cmd, InvokeResponse response,
                                       uint32_t callback, uint32_t error) {
    // The delivery is chosen from the whole response before a branch moves its body out.
    switch (message_delivery(response, channel_allowed(custom_protocol_ipc_blocked, cmd))) {
      case MessageDelivery::Channel:
        Channel::from_callback_fn(webview, callback).send(std::move(response.body()));
        return;
      // The error id stands in both places, so an error value that cannot be formatted still
      // reaches the error callback, with the reason instead.
      case MessageDelivery::ErrorScript:
        (void)webview.eval_callback(callback_or_failure_script(error, error, scripts::json_text(response.error().value)));
        return;
      // Raw bytes get here when no channel is allowed; having no JSON text of their own, they are
      // written out as a JSON array.
      case MessageDelivery::SuccessScript: {
        const InvokeResponseBody& body = response.body();
        (void)webview.eval_callback(body.is_raw()
                               ? callback_or_failure_script(callback, error, scripts::json_byte_array(body.raw()))
                               : callback_or_failure_script(callback, error, body.json()));
        return;
      }
    }
  };
}

// A refused text comes back as a message, not as a script, and callback_or_failure_script passes
// that message to the error callback.
Result<std::string, std::string> format_callback_script(CallbackFn id, std::string_view json_text) {
  auto value = scripts::callback_value_expression(json_text);
  if (!value) return fail(value.error().to_string());
  return scripts::callback_script(id, *value);
}

}  // namespace corvel
