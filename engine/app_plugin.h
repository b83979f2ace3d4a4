#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The engine's own version, as scripts read it.
inline constexpr const char* kCorvelVersion = "2.12.5";

// The "app" command set: the application's name, version, identifier and package format,
// exit, the loop-wide theme and the default window icon.
std::unique_ptr<Plugin> app_plugin();

}  // namespace corvel
