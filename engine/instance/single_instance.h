#pragma once
// Start-up of a single-instance application: become the instance, or hand the launch over.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/instance/launch.h"

namespace corvel {

// This process's launch: its arguments, working directory and activation token.
Launch launch_of_this_process();

// Makes this process the application's only instance on the data directory, with later launches
// given to `on_launch`. Ends the process with status 0 once a running instance has taken this
// launch, and fatally, saying why, when the directory is in use by a process that could not be
// reached (no session bus) or the bus failed.
void claim_single_instance(const std::string& identifier, const std::filesystem::path& data_directory,
                           std::function<void(Launch)> on_launch);

}  // namespace corvel
