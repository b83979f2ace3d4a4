/*
 * Gives back the original text of a JSON body on request, and delivers the answer of a call at
 * most once, whichever copy of the resolver responds first.
 */
#include "engine/ipc/invoke.h"

#include <utility>

#include "engine/json/json_members.h"

#include "runtime/log.h"

namespace corvel {

std::optional<std::string_view> JsonSource::body_text() const {
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&storage_)) {
    return std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  }
  // A kept string is the surrounding message, so the body is cut out of it by member name; kept
  // bytes are the body itself.
  const auto* text = std::get_if<std::string>(&storage_);
  if (!text) return std::nullopt;
  return json_last_member(*text, member_);
}

InvokeResolver::InvokeResolver(Webview webview, std::string cmd, CallbackFn callback, CallbackFn error,
                               OwnedInvokeResponder responder)
    : webview_(std::move(webview)),
      cmd_(std::move(cmd)),
      callback_(callback),
      error_(error),
      holder_(std::make_shared<Holder>()) {
  holder_->responder = std::move(responder);
}

void InvokeResolver::respond(InvokeResponse response) const {
  OwnedInvokeResponder responder;
  {
    std::lock_guard lock(holder_->mutex);
    // Emptied under the lock but called after its release, so a responder that answers again does
    // not deadlock.
    responder = std::exchange(holder_->responder, nullptr);
  }
  if (!responder) {
    log::error("corvel::ipc", "resolver consumed");
    return;
  }
  responder(webview_, cmd_, std::move(response), callback_, error_);
}

}  // namespace corvel
