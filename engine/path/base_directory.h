#pragma once
// The standard directories a path can be resolved against: codes 1-23 in JSON, "$NAME" variables
// in configured paths.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/json/json_read.h"

namespace corvel {

enum class BaseDirectory : uint8_t {
  Audio = 1, Cache, Config, Data, LocalData, Document, Download, Picture, Public, Video, Resource, Temp,
  AppConfig, AppData, AppLocalData, AppCache, AppLog, Desktop, Executable, Font, Home, Runtime, Template,
};

// "$AUDIO", "$APPLOG", ...
std::string_view base_directory_variable(BaseDirectory directory);
std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable);
// One of the five directories named after the application's identifier.
bool is_app_directory(BaseDirectory directory);
// The JSON code; outside 1-23: "invalid value: {n}, expected one of: 1, 2, ..., 23".
json_read::Read<BaseDirectory> read_base_directory(const nlohmann::json& value);

}  // namespace corvel
