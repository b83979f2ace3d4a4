#pragma once
// Whether a call may act on a path: the path (absolute, normalised, links resolved) must match a
// pattern of the scopes of the access entries that admitted the call, or have been granted at run
// time (a path the user chose in a dialog), and match none of their denied patterns.
#include <string>
#include <string_view>

#include "engine/command/command_call.h"

namespace corvel {

EngineResult<std::string> admitted_path(const CommandCall& call, std::string_view plugin, const std::string& path);

}  // namespace corvel
