#include "engine/instance/single_instance.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/env.h"
#include "engine/instance/data_lock.h"
#include "engine/instance/instance_name.h"
#include "runtime/fatal.h"
#include "runtime/log.h"

namespace corvel {
namespace {

std::optional<std::string> activation_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

Launch launch_of_this_process() {
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  return Launch{Env::from_process().args, error ? std::string() : cwd.string(), activation_token()};
}

void claim_single_instance(const std::string& identifier, const std::filesystem::path& data_directory,
                           std::function<void(Launch)> on_launch) {
  const std::string name = instance_bus_name(identifier, data_directory);
  InstanceClaimResult claim = claim_instance(name, launch_of_this_process(), std::move(on_launch));
  switch (claim.claim) {
    case InstanceClaim::HandedOver:
      std::fflush(nullptr);
      std::exit(0);
    case InstanceClaim::Failed:
      fatal("cannot start as the only instance: " + claim.detail);
    case InstanceClaim::NoBus:
      // Nothing to hand a launch to; the lock below still keeps a second process off the data.
      log::info("corvel::app", "no session bus, so later launches start no instance of their own: " + claim.detail);
      break;
    case InstanceClaim::Owned:
      break;
  }
  if (auto locked = lock_data_directory(data_directory); !locked) {
    fatal("cannot start: " + locked.error() + "; close it first");
  }
}

}  // namespace corvel
