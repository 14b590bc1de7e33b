/*
 * Implements the serial line with one mutex and one condition variable: feed and hold change the
 * state and wake waiters, while send and receive wait on that variable with time limits.
 */
#include "testing/memory_line.h"

#include <chrono>

// Only the divisor is kept, for configured_divisor; the line and modem control bytes are ignored.
void memory_line::configure(unsigned divisor, std::uint8_t, std::uint8_t) {
  std::lock_guard<std::mutex> lock(mutex_);
  divisor_ = divisor;
}

int memory_line::send(std::uint8_t byte) {
  std::unique_lock<std::mutex> lock(mutex_);
  // While held, send waits at most 2 ms and then returns 0, so the caller sees a busy line rather
  // than blocking; hold(false) wakes it early.
  if (!changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return !held_; })) return 0;
  sent_ += static_cast<char>(byte);
  return 1;
}

int memory_line::receive(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns -1 when nothing was fed within timeout_ms; feed's notify_all ends the wait as soon as
  // bytes arrive.
  if (!changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                         [this] { return !incoming_.empty(); })) {
    return -1;
  }
  // Going through unsigned char gives 0 to 255, so a 0xFF byte reads as 255 and is never taken for
  // the -1 timeout.
  int byte = static_cast<unsigned char>(incoming_.front());
  incoming_.pop_front();
  return byte;
}

void memory_line::feed(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  changed_.notify_all();
}

std::string memory_line::sent() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

void memory_line::hold(bool held) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = held;
  changed_.notify_all();
}

unsigned memory_line::configured_divisor() {
  std::lock_guard<std::mutex> lock(mutex_);
  return divisor_;
}

std::size_t memory_line::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return incoming_.size();
}
