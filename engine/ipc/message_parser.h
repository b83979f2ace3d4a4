#pragma once
// Turns one text posted to the "ipc" script-message handler into an invoke request.
#include <string>
#include <string_view>

#include "engine/ipc/invoke.h"
#include "runtime/result.h"

namespace corvel {

struct IpcMessage {
  InvokeRequest request;
  // The page's custom-scheme transport failed: answers must not go through a channel.
  bool custom_protocol_ipc_blocked = false;
};

// Members `cmd`, `callback`, `error`, `payload`, `__CORVEL_INVOKE_KEY__` and the optional
// `options` {`headers`, `customProtocolIpcBlocked`}. Repeated members are found on the raw text,
// before a JSON reader would keep only one of them. `page_url` becomes the request's URL.
// The message as the bridge writes it is read without the general JSON reader; every other text
// goes to that reader, which also words every fault.
Result<IpcMessage, std::string> parse_ipc_message(std::string text, std::string page_url);
// The general reader alone. parse_ipc_message gives what this gives, for every text.
Result<IpcMessage, std::string> parse_ipc_message_generally(std::string text, std::string page_url);

}  // namespace corvel
