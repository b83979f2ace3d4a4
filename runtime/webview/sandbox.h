#pragma once
// The web engine's bubblewrap sandbox for web content. Some systems forbid the unprivileged user
// namespaces it needs, and there a sandboxed web process never starts: the window would stay
// white. So bubblewrap is tried first, and where it cannot run, web content runs unsandboxed
// after one warning.
#include <webkit2/webkit2.h>

namespace corvel {

// Before the context's first web view. Main thread.
void enable_sandbox_where_possible(WebKitWebContext* context);

}  // namespace corvel
