#pragma once
// One emission in flight: the event name and its payload written as JSON text once, shared by
// every recipient.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/error.h"

namespace corvel {

struct EmitArgs {
  std::string event;
  std::string payload;  // JSON text; "null" when there is no payload

  // Fails with a JSON error when the payload cannot be written (e.g. a string that is not UTF-8).
  static EngineResult<EmitArgs> make(std::string event, const nlohmann::json& payload);
};

}  // namespace corvel
