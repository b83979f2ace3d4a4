/*
 * Writes the payload to text up front, turning the JSON library's exception into an error result.
 */
#include "engine/event/emit_args.h"

namespace corvel {

EngineResult<EmitArgs> EmitArgs::make(std::string event, const nlohmann::json& payload) {
  try {
    return EmitArgs{std::move(event), payload.dump()};
  } catch (const nlohmann::json::exception& e) {
    return fail(Error::json(e.what()));
  }
}

}  // namespace corvel
