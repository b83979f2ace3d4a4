#pragma once
// The first user script of every webview: `window.ipc.postMessage(x)` forwards to WebKit's
// script-message handler "ipc".
#include <string_view>

namespace corvel {

inline constexpr std::string_view kIpcObjectScript =
    "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: function(x) { "
    "window.webkit.messageHandlers['ipc'].postMessage(x) } }) })";

}  // namespace corvel
