/*
 * Pairs the runtime's desktop with the calling window's id, failing if either cannot be had, and
 * supplies the null answer for operations that yield no value.
 */
#include "engine/plugins/desktop_call.h"

namespace corvel {

EngineResult<DesktopCall> desktop_call(const CommandCall& call) {
  auto desktop = call.app().runtime()->desktop();
  if (!desktop) return fail(Error::anyhow("this runtime has no desktop to show dialogs or reach the clipboard"));
  auto window = call.window();
  if (!window) return fail(std::move(window).error());
  return DesktopCall{std::move(desktop), window->dispatcher().window_id()};
}

DesktopAnswer<void> answer_done(const CommandCall& call) {
  return answer_with<void>(call, [] { return nlohmann::json(nullptr); });
}

}  // namespace corvel
