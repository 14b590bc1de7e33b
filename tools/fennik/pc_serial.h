// A model of the PC's serial hardware behind the driver's I/O ports: one 8250
// UART with its registers and interrupt output, the 8259's mask register and
// end-of-interrupt port, and the interrupt vector table.
//
// A service thread plays the interrupt controller and the UART's shift
// registers: it hands THR bytes to the line, loads RBR from it, and calls the
// installed handler when the UART's interrupt output rises while the line is
// unmasked, no interrupt is in service, and the processor's interrupts are on
// ("interrupts off" holds the service thread back, as on one processor).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tools/fennik/io_ports.h"
#include "tools/fennik/serial_line.h"

class pc_serial_model : public io_ports {
 public:
  // A UART at `base` on interrupt line `irq`, attached to `line`; with no
  // line there is no UART at that address (reads give 0xFF).
  pc_serial_model(std::uint16_t base, int irq, serial_line* line);
  ~pc_serial_model() override;
  // Stops the service thread (a byte in the holding register still goes
  // out first); the model then delivers no more interrupts. Idempotent.
  void stop();

  std::uint8_t in(std::uint16_t address) override;
  void out(std::uint16_t address, std::uint8_t value) override;
  void disable_interrupts() override { cpu_.lock(); }
  void enable_interrupts() override { cpu_.unlock(); }
  interrupt_handler get_vector(int vector) override;
  void set_vector(int vector, interrupt_handler handler) override;

  // For tests: the registers as last written.
  std::uint8_t modem_control() const { return mcr_; }
  std::uint8_t line_control() const { return lcr_; }
  unsigned divisor() const { return dll_ | dlm_ << 8; }
  std::uint8_t pic_mask() const { return pic_mask_; }

 private:
  void service();
  bool interrupt_output() const;
  void update_interrupt();  // with mutex_ held
  void reconfigure();       // with mutex_ held

  serial_line* line_;
  std::uint16_t base_;
  int irq_;

  std::mutex cpu_;  // held while interrupts are off or a handler runs
  mutable std::mutex mutex_;
  std::condition_variable changed_;

  // UART registers and state.
  std::uint8_t rbr_ = 0, thr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, dll_ = 0, dlm_ = 0;
  bool data_ready_ = false;
  bool thr_full_ = false;
  bool thre_pending_ = false;
  bool output_ = false;  // the interrupt output as last seen

  // 8259 and vectors.
  std::uint8_t pic_mask_ = 0xB8;
  bool edge_ = false;
  bool in_service_ = false;
  interrupt_handler vectors_[256] = {};

  bool stop_ = false;
  std::thread thread_;
};
