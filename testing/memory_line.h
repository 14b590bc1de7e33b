// A line in memory, for tests: records what the UART sends and feeds it
// bytes to receive. `send` can be held back to model a line that is busy.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "tools/fennik/serial_line.h"

class memory_line : public serial_line {
 public:
  void configure(unsigned divisor, std::uint8_t line_control, std::uint8_t modem_control) override;
  int send(std::uint8_t byte) override;
  int receive(int timeout_ms) override;
  std::string failure() const override { return ""; }

  void feed(const std::string& bytes);  // bytes the far end sends
  std::string sent();                   // bytes sent so far
  std::size_t waiting();                // fed bytes the UART has not taken yet
  void hold(bool held);                 // while held, send waits
  unsigned configured_divisor();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<char> incoming_;
  std::string sent_;
  bool held_ = false;
  unsigned divisor_ = 0;
};
