#pragma once
// Event listeners of one window or webview, by listener id. Any thread may add one; events are
// delivered on the main thread. Listeners are called outside the lock so that a listener may add
// another without deadlocking.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace corvel {

template <class Event>
class ListenerMap {
 public:
  using Listener = std::function<void(const Event&)>;

  // A map that is closed drops the listener: no event can reach it any more.
  void insert(uint32_t id, Listener listener) {
    std::lock_guard lock(mutex_);
    if (!closed_) listeners_[id] = std::make_shared<const Listener>(std::move(listener));
  }

  // Called when the window or webview is gone. Listeners often hold a handle that holds this map,
  // so keeping them would keep both alive forever. They are destroyed outside the lock.
  void close() {
    std::map<uint32_t, std::shared_ptr<const Listener>> dropped;
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(listeners_);
  }

  // Calls every listener, in id order, with the event.
  void call(const Event& event) const {
    std::vector<std::shared_ptr<const Listener>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot.reserve(listeners_.size());
      for (const auto& [id, listener] : listeners_) snapshot.push_back(listener);
    }
    for (const auto& listener : snapshot) (*listener)(event);
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint32_t, std::shared_ptr<const Listener>> listeners_;
  bool closed_ = false;
};

}  // namespace corvel
