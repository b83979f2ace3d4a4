/*
 * Turns an error's kind and payload into two texts, one to read and one for debugging. Both start
 * from the same row, looked up by kind, and add the payload only when the row says the kind
 * carries one. A detail given to any other kind therefore shows in neither text, though it still
 * counts in comparisons.
 */
#include "runtime/error.h"

namespace corvel {
namespace {

// Both pointers refer to string literals, so a row can be returned by value with nothing to free.
struct KindText {
  const char* name;
  const char* prefix;  // text before the payload, or the whole text when the kind carries none
  bool has_payload;
};

KindText text_of(RuntimeError::Kind kind) {
  using K = RuntimeError::Kind;
  switch (kind) {
    case K::CreateWebview: return {"CreateWebview", "failed to create webview: ", true};
    case K::CreateWindow: return {"CreateWindow", "failed to create window", false};
    case K::InvalidWindowLabel:
      return {"InvalidWindowLabel",
              "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.", false};
    case K::FailedToSendMessage: return {"FailedToSendMessage", "failed to send message to the webview", false};
    case K::FailedToReceiveMessage:
      return {"FailedToReceiveMessage", "failed to receive message from webview", false};
    case K::Json: return {"Json", "JSON error: ", true};
    case K::InvalidIcon: return {"InvalidIcon", "invalid icon: ", true};
    case K::FailedToGetMonitor: return {"FailedToGetMonitor", "failed to get monitor", false};
    case K::FailedToGetCursorPosition: return {"FailedToGetCursorPosition", "failed to get cursor position", false};
    case K::InvalidHeaderName: return {"InvalidHeaderName", "Invalid header name: ", true};
    case K::InvalidHeaderValue: return {"InvalidHeaderValue", "Invalid header value: ", true};
    case K::InvalidStatusCode: return {"InvalidStatusCode", "Invalid status code: ", true};
    case K::InvalidMethod: return {"InvalidMethod", "Invalid method: ", true};
    case K::EventLoopClosed: return {"EventLoopClosed", "the event loop has been closed", false};
    case K::InvalidProxyUrl: return {"InvalidProxyUrl", "Invalid proxy url", false};
    case K::WindowNotFound: return {"WindowNotFound", "window not found", false};
    case K::WebviewRuntimeNotInstalled:
      return {"WebviewRuntimeNotInstalled", "Could not find the webview runtime, make sure it is installed", false};
  }
  // Reached only by a value that matches no case. The switch has no default, so compilers that
  // warn about unhandled enumerators can point out a kind added without a row.
  return {"Unknown", "unknown runtime error", false};
}

}  // namespace

std::string RuntimeError::to_string() const {
  KindText t = text_of(kind_);
  // Json with detail "x" gives "JSON error: x"; WindowNotFound gives "window not found" whatever
  // its detail.
  return t.has_payload ? std::string(t.prefix) + detail_ : std::string(t.prefix);
}

std::string RuntimeError::debug() const {
  KindText t = text_of(kind_);
  // Json with detail "x" gives "Json(x)"; a kind without payload gives its bare name.
  return t.has_payload ? std::string(t.name) + "(" + detail_ + ")" : std::string(t.name);
}

}  // namespace corvel
