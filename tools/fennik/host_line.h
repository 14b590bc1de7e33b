// A host serial device (a serial port, a USB adapter, a pseudo-terminal) as
// the UART's line, through termios: the divisor gives the bit rate, the line
// control the data bits, parity and stop bits, MCR DTR and RTS the modem
// lines (where the device has them), and MCR bit 5 hardware handshaking
// (CRTSCTS). The device is opened exclusively, and its settings are restored
// when the line is closed.
#pragma once

#include <termios.h>

#include <string>

#include "tools/fennik/serial_line.h"

class host_line : public serial_line {
 public:
  // Opens the device; on failure `failure()` says why.
  explicit host_line(const std::string& device);
  ~host_line() override;

  bool opened() const { return fd_ >= 0; }
  void configure(unsigned divisor, std::uint8_t line_control, std::uint8_t modem_control) override;
  int send(std::uint8_t byte) override;
  int receive(int timeout_ms) override;
  std::string failure() const override;

 private:
  void fail(const std::string& why);

  std::string device_;
  int fd_ = -1;
  termios saved_{};
  std::string failure_;
};
