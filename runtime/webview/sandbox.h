#pragma once
// The web engine's bubblewrap sandbox for web content. Some systems forbid the unprivileged user
// namespaces it needs, and there a sandboxed web process never starts: the window would stay
// white. So bubblewrap is tried first, and where it cannot run, web content runs unsandboxed
// after one warning. The try runs on a thread of its own, started before GTK's start-up, so that
// the two overlap instead of adding up.
#include <webkit2/webkit2.h>

namespace corvel {

// Starts the bubblewrap try if it has not started yet; any thread. The runtime calls it before
// initialising GTK.
void start_sandbox_check();

// Before the context's first web view. Main thread. Waits for the try only if it is still running.
void enable_sandbox_where_possible(WebKitWebContext* context);

}  // namespace corvel
