#pragma once
// The sending end of the loop's queue: any thread pushes a message and wakes GLib's default main
// context; the main thread drains the queue in posting order.
#include <atomic>
#include <deque>
#include <mutex>

#include "runtime/error.h"
#include "runtime/loop/message.h"

namespace corvel {

class EventProxy {
 public:
  // FailedToSendMessage once the loop has ended.
  RuntimeResult<void> post(Message message);
  // Main thread: everything posted so far, oldest first.
  std::deque<Message> take();
  bool has_pending() const { return pending_.load(std::memory_order_acquire); }
  // The loop has ended: later posts fail; queued messages are dropped (their reply senders with
  // them, so waiting callers get FailedToReceiveMessage).
  void close();

 private:
  std::mutex mutex_;
  std::deque<Message> queue_;
  bool closed_ = false;
  std::atomic<bool> pending_{false};
};

}  // namespace corvel
