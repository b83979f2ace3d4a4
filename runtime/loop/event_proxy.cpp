/*
 * Guards the message queue with a mutex and mirrors whether it holds anything in an atomic flag,
 * which the loop's source can test without locking.
 */
#include "runtime/loop/event_proxy.h"

#include <glib.h>

namespace corvel {

RuntimeResult<void> EventProxy::post(Message message) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return fail(RuntimeError(RuntimeError::Kind::FailedToSendMessage));
    queue_.push_back(std::move(message));
    // Changed only under the lock, together with the queue, so a concurrent take() cannot leave a
    // queued message unflagged.
    pending_.store(true, std::memory_order_release);
  }
  g_main_context_wakeup(g_main_context_default());
  return {};
}

std::deque<Message> EventProxy::take() {
  std::deque<Message> taken;
  std::lock_guard lock(mutex_);
  taken.swap(queue_);
  pending_.store(false, std::memory_order_release);
  return taken;
}

void EventProxy::close() {
  std::deque<Message> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
    pending_.store(false, std::memory_order_release);
  }
  // Destroyed here, outside the lock: a dropped message may try to post again.
}

}  // namespace corvel
