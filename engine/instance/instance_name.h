#pragma once
// The session-bus name that stands for one application on one data directory: two data
// directories are two applications, each with an instance of its own.
#include <filesystem>
#include <string>

namespace corvel {

// A valid bus name made of the identifier (characters a bus name cannot carry become "_") and a
// digest of the data directory's path (made absolute and normal, so one directory written two
// ways has one name).
std::string instance_bus_name(const std::string& identifier, const std::filesystem::path& data_directory);

}  // namespace corvel
