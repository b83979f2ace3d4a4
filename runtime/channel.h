#pragma once
// One-shot and try-receive channels for the request-reply pattern between any thread and the
// main thread. A sender dropped without sending ends the wait with "no value".
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace corvel {

template <class T>
class OneShot {
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<T> value;
    bool closed = false;
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<State> s) : s_(std::move(s)) {}
    Sender(Sender&&) = default;
    Sender& operator=(Sender&&) = default;
    Sender(const Sender&) = delete;
    ~Sender() { close(); }
    // Delivers the value; later sends are ignored.
    void send(T value) {
      if (!s_) return;
      {
        std::lock_guard lock(s_->mutex);
        if (!s_->value && !s_->closed) s_->value = std::move(value);
        s_->closed = true;
      }
      s_->cv.notify_all();
      s_.reset();
    }

   private:
    void close() {
      if (!s_) return;
      {
        std::lock_guard lock(s_->mutex);
        s_->closed = true;
      }
      s_->cv.notify_all();
      s_.reset();
    }
    std::shared_ptr<State> s_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<State> s) : s_(std::move(s)) {}
    // Blocks until a value arrives or the sender is gone.
    std::optional<T> recv() {
      std::unique_lock lock(s_->mutex);
      s_->cv.wait(lock, [&] { return s_->closed; });
      return std::move(s_->value);
    }

   private:
    std::shared_ptr<State> s_;
  };

  static std::pair<Sender, Receiver> make() {
    auto s = std::make_shared<State>();
    return {Sender(s), Receiver(s)};
  }
};

// A copyable sending end whose receiver reads the first value sent, once, without waiting.
// Used where several parties may answer one question (close requests, exit prevention).
template <class T>
class Reply {
  struct State {
    std::mutex mutex;
    std::optional<T> value;
  };

 public:
  Reply() : s_(std::make_shared<State>()) {}
  void send(T value) const {
    std::lock_guard lock(s_->mutex);
    if (!s_->value) s_->value = std::move(value);
  }
  std::optional<T> try_recv() const {
    std::lock_guard lock(s_->mutex);
    return s_->value;
  }

 private:
  std::shared_ptr<State> s_;
};

}  // namespace corvel
