/*
 * The thread that constructs the context counts as the main thread for its whole life, and
 * send_user_message picks its path by that.
 */
#include "runtime/runtime_context.h"

#include "runtime/desktop/portal_theme.h"

namespace corvel {

RuntimeContext::RuntimeContext() : main_thread(std::this_thread::get_id()) {}

// Defined here because unique_ptr needs the complete PortalThemeWatcher, which the header only
// declares.
RuntimeContext::~RuntimeContext() = default;

RuntimeResult<void> RuntimeContext::send_user_message(Message message) {
  if (!is_main_thread()) return proxy.post(std::move(message));
  handle_user_message(*this, std::move(message));
  return {};
}

}  // namespace corvel
