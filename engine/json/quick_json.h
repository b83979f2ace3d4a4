#pragma once
// A fast reader of JSON texts, for the texts every call carries. It takes the common case and
// leaves every other to the library's reader: it gives a value only where that reader would give
// the same one, and gives nothing where the text holds a fault or anything it is unsure of, so
// the library's reader still words every fault. The ipc_message and json_text fuzz targets check
// that the two agree.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace corvel {

// The value of the text; nullopt when the library's reader must decide.
std::optional<nlohmann::json> quick_parse_json(std::string_view text);
// True when the text is surely one JSON value and nothing else; false when the library's reader
// must decide.
bool quick_accept_json(std::string_view text);

}  // namespace corvel
