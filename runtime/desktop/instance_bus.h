#pragma once
// One process per application on the session bus: the first launch owns the application's bus
// name and answers later launches, which hand their command line to it instead of starting again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvel {

// What a launch of the application brings with it.
struct Launch {
  std::vector<std::string> args;  // the first is the program path
  std::string working_directory;
  // The desktop's token for giving the focus to what this launch shows (DESKTOP_STARTUP_ID on X11,
  // XDG_ACTIVATION_TOKEN on Wayland); none when launched from a terminal.
  std::optional<std::string> activation_token;
};

enum class InstanceClaim {
  Owned,       // this process is the instance; later launches reach `on_launch`
  HandedOver,  // another process is the instance and has taken this launch
  NoBus,       // no session bus to ask
  Failed,      // the bus answered with an error
};

struct InstanceClaimResult {
  InstanceClaim claim;
  std::string detail;  // why, for NoBus and Failed
};

// Owns `bus_name` on the session bus, or hands `own` to the process that owns it. Once owned, every
// later launch is given to `on_launch` on the main context (the thread that calls this, once its
// loop runs), in the order they arrived. Call once per process, from the main thread.
InstanceClaimResult claim_instance(const std::string& bus_name, const Launch& own,
                                   std::function<void(Launch)> on_launch);

}  // namespace corvel
