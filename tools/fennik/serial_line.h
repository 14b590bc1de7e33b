// The line side of the modelled UART: where the bytes it shifts out go and
// where the bytes it receives come from.
#pragma once

#include <cstdint>
#include <string>

class serial_line {
 public:
  virtual ~serial_line() = default;
  // The UART's divisor, line control and modem control registers changed.
  virtual void configure(unsigned divisor, std::uint8_t line_control,
                         std::uint8_t modem_control) = 0;
  // Offers one byte to the line, waiting a few milliseconds at most: 1 when
  // it took the byte, 0 when it is busy (offer it again), -1 when it failed.
  // A line never waits long here, so the UART goes on receiving while the
  // far end is slow to take what it sends.
  virtual int send(std::uint8_t byte) = 0;
  // A received byte; -1 when none came within `timeout_ms` milliseconds;
  // -2 when the line failed.
  virtual int receive(int timeout_ms) = 0;
  // Why the line failed; empty while it works.
  virtual std::string failure() const = 0;
};
