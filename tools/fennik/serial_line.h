// The line side of the modelled UART: where the bytes it shifts out go and
// where the bytes it receives come from.
#pragma once

#include <cstdint>
#include <string>

class serial_line {
 public:
  virtual ~serial_line() = default;
  // The UART's divisor, line control and modem control registers changed.
  virtual void configure(unsigned divisor, std::uint8_t line_control, std::uint8_t modem_control) = 0;
  // Sends one byte, waiting until the line takes it; false when it failed.
  virtual bool send(std::uint8_t byte) = 0;
  // A received byte; -1 when none came within `timeout_ms` milliseconds;
  // -2 when the line failed.
  virtual int receive(int timeout_ms) = 0;
  // Why the line failed; empty while it works.
  virtual std::string failure() const = 0;
};
