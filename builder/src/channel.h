// A first-in first-out channel between threads: many senders, one receiver.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace kzm4::builder {

// Shared by its ends (hold it in a shared_ptr): each sender calls `sender_done` once, and the
// receiver sees the end once every sender has done so and nothing is queued. With a capacity,
// a sender waits while that many bytes of values (as it counts them) are queued.
template <class T>
class Channel {
 public:
  explicit Channel(int senders, std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : senders_(senders), capacity_(capacity) {}

  // False when the receiver has let go; the value is dropped then.
  bool send(T value, std::size_t weight = 0) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return !receiver_alive_ || queued_ == 0 || queued_ < capacity_; });
    if (!receiver_alive_) return false;
    queued_ += weight;
    queue_.emplace_back(std::move(value), weight);
    if (receiver_waiting_) ready_.notify_one();
    return true;
  }

  // Sends every value of `values` at once (emptying it), as one wait and one wake-up.
  bool send_all(std::vector<std::pair<T, std::size_t>>& values) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return !receiver_alive_ || queued_ == 0 || queued_ < capacity_; });
    if (!receiver_alive_) return false;
    for (auto& [value, weight] : values) {
      queued_ += weight;
      queue_.emplace_back(std::move(value), weight);
    }
    values.clear();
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
    for (auto& [value, weight] : queue_) out.push_back(std::move(value));
    queue_.clear();
    bool was_full = queued_ >= capacity_;
    queued_ = 0;
    if (was_full) room_.notify_all();
    return true;
  }

  // The next value if one is queued, without waiting.
  std::optional<T> try_receive() {
    std::unique_lock lock(mutex_);
    return take(lock);
  }

  void receiver_done() {
    std::lock_guard lock(mutex_);
    receiver_alive_ = false;
    queue_.clear();
    room_.notify_all();
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (queue_.empty()) return std::nullopt;
    auto [value, weight] = std::move(queue_.front());
    queue_.pop_front();
    bool was_full = queued_ >= capacity_;
    queued_ -= weight;
    if (was_full) room_.notify_all();
    return std::move(value);
  }

  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::pair<T, std::size_t>> queue_;
  int senders_;
  std::size_t capacity_;
  std::size_t queued_ = 0;
  bool receiver_alive_ = true;
  bool receiver_waiting_ = false;
};

}  // namespace kzm4::builder
