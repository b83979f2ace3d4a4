#pragma once
// How a command's answer reaches the page: as the HTTP response of an `ipc` scheme request, or
// as a script evaluated in the webview when the call was posted as a message.
#include <string>
#include <string_view>

#include "engine/ipc/invoke.h"
#include "runtime/scheme/http.h"
#include "runtime/result.h"

namespace corvel {

// "Access-Control-Allow-Origin" "*" and "Access-Control-Expose-Headers" "Corvel-Response".
void add_cors_headers(HttpResponse& response);

// Status 200 always; "Corvel-Response" tells success ("ok") from failure ("error").
HttpResponse invoke_http_response(InvokeResponse response);
OwnedInvokeResponder custom_scheme_responder(Responder respond);

// A channel may carry the answer unless the page's custom-scheme transport failed or the call
// is the channel fetch itself.
bool channel_allowed(bool custom_protocol_ipc_blocked, std::string_view cmd);

enum class MessageDelivery { ErrorScript, SuccessScript, Channel };
MessageDelivery message_delivery(const InvokeResponse& response, bool channel_allowed);

OwnedInvokeResponder message_path_responder(bool custom_protocol_ipc_blocked);

// "window.__CORVEL_INTERNALS__.runCallback(<id>, <value>)"; fails when the text is not JSON.
Result<std::string, std::string> format_callback_script(CallbackFn id, std::string_view json_text);

}  // namespace corvel
