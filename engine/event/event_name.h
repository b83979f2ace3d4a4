#pragma once
// Event names: Unicode letters and digits plus "-", "/", ":" and "_" (so "corvel://resize" passes).
#include <string_view>

namespace corvel {

// The empty name is valid; text that is not UTF-8 is not.
bool is_event_name_valid(std::string_view name);

}  // namespace corvel
