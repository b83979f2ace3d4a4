#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "resources" command set: closing any resource a script holds by id.
std::unique_ptr<Plugin> resources_plugin();

}  // namespace corvel
