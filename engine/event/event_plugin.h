#pragma once
// The built-in command set "event": script subscriptions and emissions from pages.
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// Commands `listen`, `unlisten`, `emit` and `emit_to`, each answered from an async task.
std::unique_ptr<Plugin> event_plugin();

}  // namespace corvel
