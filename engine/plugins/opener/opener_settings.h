#pragma once
// What the opener's configuration (`plugins.opener` of the application's configuration) says, and
// the addresses it lets pages open:
//   {"schemes": ["zoommtg", "tel"]}   schemes open_url takes besides http, https and mailto
#include <string>
#include <vector>

#include "engine/json/json_read.h"

namespace corvel {

struct OpenerSettings {
  std::vector<std::string> schemes = {"http", "https", "mailto"};
};

json_read::Read<OpenerSettings> read_opener_settings(const nlohmann::json& config);

// The address as it is handed on (its serialisation), or why it is refused: not a URL, a scheme
// the settings do not list, or longer than 32 KiB.
json_read::Read<std::string> openable_url(const std::string& text, const OpenerSettings& settings);

}  // namespace corvel
