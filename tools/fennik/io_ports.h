// What the serial port driver needs of the PC: bytes in and out at I/O
// addresses, the processor's interrupts off and on, and the interrupt
// vectors. Provided by a model of the PC's serial hardware (pc_serial.h).
#pragma once

#include <cstdint>

using interrupt_handler = void (*)();

class io_ports {
 public:
  virtual ~io_ports() = default;
  virtual std::uint8_t in(std::uint16_t address) = 0;
  virtual void out(std::uint16_t address, std::uint8_t value) = 0;
  virtual void disable_interrupts() = 0;
  virtual void enable_interrupts() = 0;
  virtual interrupt_handler get_vector(int vector) = 0;
  virtual void set_vector(int vector, interrupt_handler handler) = 0;
};
