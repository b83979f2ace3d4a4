#pragma once
// Creates a native window, and its webview when the pending window carries one (main thread).
#include <memory>
#include <optional>

#include "runtime/pending.h"
#include "runtime/runtime_context.h"

namespace corvel {

RuntimeResult<DetachedWindow> create_window_on_main_thread(const std::shared_ptr<RuntimeContext>& context,
                                                           WindowId id, std::optional<WebviewId> webview_id,
                                                           PendingWindow pending);

// Any thread: takes the ids and has the main thread create the window.
RuntimeResult<DetachedWindow> create_window(const std::shared_ptr<RuntimeContext>& context, PendingWindow pending);

}  // namespace corvel
