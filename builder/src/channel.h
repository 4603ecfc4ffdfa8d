// A first-in first-out channel between threads: many senders, one receiver, no bound.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace kzm4::builder {

// Shared by its ends (hold it in a shared_ptr): each sender calls `sender_done` once, and the
// receiver sees the end once every sender has done so and nothing is queued. A sender never
// waits for the receiver.
template <class T>
class Channel {
 public:
  explicit Channel(int senders) : senders_(senders) {}

  // False when the receiver has let go; the value is dropped then.
  bool send(T value) {
    std::lock_guard lock(mutex_);
    if (!receiver_alive_) return false;
    queue_.push_back(std::move(value));
    if (receiver_waiting_) ready_.notify_one();
    return true;
  }

  void sender_done() {
    std::lock_guard lock(mutex_);
    --senders_;
    ready_.notify_one();
  }

  // Everything queued, oldest first, waiting until there is something; false once every sender
  // is done and nothing is left.
  bool receive_all(std::deque<T>& out) {
    std::unique_lock lock(mutex_);
    receiver_waiting_ = true;
    ready_.wait(lock, [&] { return !queue_.empty() || senders_ == 0; });
    receiver_waiting_ = false;
    if (queue_.empty()) return false;
    if (out.empty()) {
      out.swap(queue_);
    } else {
      for (T& value : queue_) out.push_back(std::move(value));
      queue_.clear();
    }
    return true;
  }

  // The next value if one is queued, without waiting.
  std::optional<T> try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

  void receiver_done() {
    std::lock_guard lock(mutex_);
    receiver_alive_ = false;
    queue_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  int senders_;
  bool receiver_alive_ = true;
  bool receiver_waiting_ = false;
};

}  // namespace kzm4::builder
