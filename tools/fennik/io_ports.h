// What the serial port driver needs of the PC: bytes in and out at I/O
// addresses, the processor's interrupts off and on, and the interrupt
// vectors. Provided by a model of the PC's serial hardware (pc_serial.h).
#pragma once

#include <cstdint>

using interrupt_handler = void (*)();

// The standard resources of COM1..COM4 (index 0..3): the UART's I/O base and
// its interrupt line on the 8259, which gives the vector (8 + line) and the
// line's bit in the 8259's mask register.
struct com_port_resources {
  std::uint16_t base;
  int irq;
  constexpr int vector() const { return 8 + irq; }
  constexpr std::uint8_t mask_bit() const { return static_cast<std::uint8_t>(1u << irq); }
};
inline constexpr com_port_resources kComPorts[4] = {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};
// The port of an index; any index beyond COM3 is COM4.
constexpr com_port_resources com_port(int index) {
  return kComPorts[index >= 0 && index <= 2 ? index : 3];
}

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
