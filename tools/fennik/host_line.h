// A host serial device (a serial port, a USB adapter, a pseudo-terminal) as
// the UART's line, through termios: the divisor gives the bit rate, the line
// control the data bits, parity and stop bits, MCR DTR and RTS the modem
// lines (where the device has them), and MCR bit 5 hardware handshaking
// (CRTSCTS). The device is opened exclusively; closing the line restores its
// settings and modem lines as they were found and releases it.
#pragma once

#include <termios.h>

#include <string>

#include "tools/fennik/serial_line.h"

// The modem lines (TIOCM_DTR, TIOCM_RTS and the rest) to set for the UART's
// modem control register `mcr`, on a device found with `found`: DTR and RTS
// stay as the device had them, and the register only raises them. Printers
// cabled for DTR/DSR handshaking must not see DTR drop when the port opens.
int modem_lines_for(int found, std::uint8_t mcr);

class host_line : public serial_line {
 public:
  // Opens the device; on failure `failure()` says why.
  explicit host_line(const std::string& device);
  ~host_line() override;
  // Waits for what was written to leave (unless the line failed), restores
  // the device as it was found, releases its lock and closes it. Idempotent.
  void close();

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
  int saved_modem_lines_ = 0;
  bool has_modem_lines_ = false;
  std::string failure_;
};
