#include "engine/ipc/invoke.h"

#include <utility>

#include "runtime/log.h"

namespace corvel {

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
