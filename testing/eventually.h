// Waiting in tests for a condition that takes time to come true (a program
// to start, a thread to get somewhere), instead of sleeping a fixed time.
#pragma once

#include <chrono>
#include <thread>

// Checks `condition` every millisecond until it holds or `limit` has passed;
// whether it held.
template <typename Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
