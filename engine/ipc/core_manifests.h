#pragma once
// The permission catalogues of the engine's built-in command sets and of the log command, as
// the runtime authority carries them. Decisions never read them; they describe what a
// capability could grant.
#include <map>
#include <string>

#include "engine/ipc/authority.h"

namespace corvel {

// Keyed "core", "core:app", "core:event", "core:image", "core:menu", "core:path",
// "core:resources", "core:tray", "core:webview", "core:window" and "log".
std::map<std::string, Manifest> core_manifests();

}  // namespace corvel
