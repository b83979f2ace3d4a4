#pragma once
// What the desktop plugins share: the runtime's desktop services for a call, the caller's window,
// and answering a call when the desktop answers.
#include "engine/command/command_call.h"
#include "runtime/desktop_dispatch.h"

namespace corvel {

struct DesktopCall {
  std::shared_ptr<DesktopDispatch> desktop;
  WindowId window = 0;
};

// The desktop and the window of the calling webview; an error where the runtime has no desktop.
EngineResult<DesktopCall> desktop_call(const CommandCall& call);

// An answer to give the page once the desktop answers: its value as JSON, its failure as text.
template <class T, class ToJson>
DesktopAnswer<T> answer_with(const CommandCall& call, ToJson to_json) {
  return [resolver = call.resolver(), to_json](DesktopResult<T> result) {
    if (!result) return resolver.reject_error(Error::anyhow(result.error()));
    if constexpr (std::is_void_v<T>) {
      resolver.resolve(to_json());
    } else {
      resolver.resolve(to_json(std::move(result).value()));
    }
  };
}

// An answer of null once the desktop is done.
DesktopAnswer<void> answer_done(const CommandCall& call);

}  // namespace corvel
