#include "engine/ipc/invoke.h"

#include <utility>

#include "engine/json/json_members.h"

#include "runtime/log.h"

namespace corvel {

std::optional<std::string_view> InvokeBody::source_text() const {
  if (!source_.owner) return std::nullopt;
  if (source_.member.empty()) return source_.text;
  auto members = json_object_members(source_.text);
  if (!members) return std::nullopt;
  // The parsed value keeps the last of a repeated key; so does this.
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->key == source_.member) return it->value;
  }
  return std::nullopt;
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
    responder = std::exchange(holder_->responder, nullptr);
  }
  if (!responder) {
    log::error("corvel::ipc", "resolver consumed");
    return;
  }
  responder(webview_, cmd_, std::move(response), callback_, error_);
}

}  // namespace corvel
