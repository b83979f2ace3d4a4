#pragma once
// Which frame asked for a permission. WebKit's requests say neither the frame nor its origin, and
// a frame of another site that the page delegates a feature to (<iframe allow="camera">) asks
// as if it were the page. A script in every frame below the top one tells the runtime, just
// before the frame's call reaches WebKit, that this frame of this origin asks for this kind, and
// again when the call has its answer; a request that arrives while a frame's ask is open is that
// frame's. A frame can only make requests look like a frame's (and so be refused), never like
// the main frame's, unless its script reaches WebKit's functions without the wrapped ones.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "runtime/pending.h"

namespace corvel {

// Before the first page load: adds the frames' script and its message handler.
void watch_permission_frames(WebKitWebView* view);

// The origin of the frame whose open ask matches the kind, consumed; none when the main frame asked.
std::optional<std::string> take_frame_ask(WebKitWebView* view, PermissionKind kind);

}  // namespace corvel
