#pragma once
// Turns a pending webview into a WebKit web view inside its window (main thread).
#include <memory>

#include "runtime/pending.h"
#include "runtime/runtime_context.h"

namespace corvel {

struct CreatedWebview {
  std::unique_ptr<WebviewWrapper> wrapper;
  DetachedWebview detached;
};

// Errors: InvalidProxyUrl; CreateWebview when WebKit gives no web view.
RuntimeResult<CreatedWebview> create_webview(const std::shared_ptr<RuntimeContext>& context, WindowWrapper& window,
                                             WindowId window_id, WebviewId webview_id, PendingWebview pending);

}  // namespace corvel
