/*
 * Giving or asking moves target_ out first, so the request is answered once: a later call, or the
 * destructor, finds null and does nothing.
 */
#include "runtime/pending.h"

namespace corvel {

PermissionReply& PermissionReply::operator=(PermissionReply&& other) noexcept {
  if (this != &other) {
    // Refuses the request this reply still holds; the move would otherwise drop it unanswered.
    if (target_) target_->answer(false);
    target_ = std::move(other.target_);
  }
  return *this;
}

PermissionReply::~PermissionReply() {
  if (target_) target_->answer(false);
}

void PermissionReply::give(bool allowed) {
  if (auto target = std::move(target_)) target->answer(allowed);
}

void PermissionReply::ask(std::function<void(bool allowed)> then) {
  // The local target is destroyed once its ask() returns, so it can't count on living until the
  // user decides.
  if (auto target = std::move(target_)) target->ask(std::move(then));
}

}  // namespace corvel
