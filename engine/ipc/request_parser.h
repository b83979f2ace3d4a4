#pragma once
// Turns one POST of the `ipc` scheme into an invoke request.
#include <string>
#include <string_view>

#include "engine/ipc/invoke.h"
#include "runtime/scheme/http.h"
#include "runtime/result.h"

namespace corvel {

// The first fault found, in this order: command name, content type, invoke key, origin, the two
// callback ids, body. The body bytes are moved into the request, never copied.
Result<InvokeRequest, std::string> parse_invoke_request(HttpRequest request);

// The command named by a request URI: its path without one leading slash, percent-decoded, with
// bytes that are not UTF-8 replaced by U+FFFD. Nothing when the URI cannot be split.
std::optional<std::string> command_from_uri(std::string_view uri);

}  // namespace corvel
