/*
 * Drives one COM port through io_ports, with the caller on one side and serial_interrupt on the
 * other. serial_open installs the handler, unmasks the 8259 line and sets OUT2. serial_put fills
 * the transmit ring and serial_get drains the receive ring, while each call of the handler moves
 * one byte between a ring and the UART. All state lives in the single global port_driver, so only
 * one port is open at a time, and serial_use_ports must be called before serial_open.
 */
#include "tools/fennik/serial_driver.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kRing = 4096;

enum { THR, RBR, DLL, DLM, IER, IIR, LCR, MCR, LSR, MSR };
// These are offsets from the base, indexed by the enum above. THR, RBR and DLL share offset 0, and
// DLM and IER share offset 1; LCR's DLAB bit tells them apart.
constexpr std::uint16_t kOffsets[10] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint16_t kPicCommand = 0x20;

// Positions run from 0 to 4095, and write == read means empty. One slot always stays unused, so a
// ring holds at most 4095 bytes.
struct ring {
  std::uint8_t bytes[kRing];
  std::atomic<std::uint16_t> write{0};
  std::atomic<std::uint16_t> read{0};
};

struct driver_state {
  io_ports* ports = nullptr;
  std::uint16_t reg[10] = {};
  com_port_resources port{};
  interrupt_handler saved_vector = nullptr;
  ring rx;
  ring tx;
  void (*wait_hook)() = nullptr;
};

driver_state port_driver;

std::uint16_t next(std::uint16_t position) {
  return static_cast<std::uint16_t>((position + 1) % kRing);
}
std::uint8_t in(int r) { return port_driver.ports->in(port_driver.reg[r]); }
void out(int r, std::uint8_t v) { port_driver.ports->out(port_driver.reg[r], v); }

int count(const ring& r) {
  // Example: write 2 and read 4094 give -4092, and adding 4096 gives 4 bytes held.
  int n = r.write.load(std::memory_order_acquire) - r.read.load(std::memory_order_acquire);
  return n < 0 ? n + kRing : n;
}

void restore_vector_and_mask() {
  // The line's mask bit is set first, so no interrupt arrives for a vector that is being taken
  // back.
  port_driver.ports->out(kPicMask, static_cast<std::uint8_t>(port_driver.ports->in(kPicMask) |
                                                             port_driver.port.mask_bit()));
  port_driver.ports->set_vector(port_driver.port.vector(), port_driver.saved_vector);
}

}  // namespace

void serial_use_ports(io_ports& ports) { port_driver.ports = &ports; }
void serial_set_wait_hook(void (*hook)()) { port_driver.wait_hook = hook; }

void serial_reset_buffers() {
  // Interrupts are off so the handler never sees the four positions half reset.
  port_driver.ports->disable_interrupts();
  port_driver.rx.read.store(0);
  port_driver.rx.write.store(0);
  port_driver.tx.read.store(0);
  port_driver.tx.write.store(0);
  port_driver.ports->enable_interrupts();
}

int serial_open(int index) {
  port_driver.port = com_port(index);
  for (int r = 0; r < 10; ++r)
    port_driver.reg[r] = static_cast<std::uint16_t>(port_driver.port.base + kOffsets[r]);
  serial_reset_buffers();
  port_driver.saved_vector = port_driver.ports->get_vector(port_driver.port.vector());
  port_driver.ports->set_vector(port_driver.port.vector(), serial_interrupt);
  port_driver.ports->out(
      kPicMask, static_cast<std::uint8_t>(port_driver.ports->in(kPicMask) &
                                          static_cast<std::uint8_t>(~port_driver.port.mask_bit())));
  // Clearing DLAB makes offset 1 reach IER.
  out(LCR, static_cast<std::uint8_t>(in(LCR)&0x7F));
  out(IER, 0);
  if (in(IER) != 0) {  // no UART answers at this address
    restore_vector_and_mask();
    return 1;
  }
  // This enables the received-data and THRE interrupts; no handler runs yet because OUT2 is still
  // clear.
  out(IER, 0x03);
  // RBR, LSR and MSR are read until IIR bit 0 reports nothing pending. On the model, reading an
  // IIR that reports THRE clears that report.
  do {
    in(RBR);
    in(LSR);
    in(MSR);
  } while ((in(IIR)&0x01) == 0);
  // OUT2 connects the UART's interrupt output to the 8259 line.
  out(MCR, static_cast<std::uint8_t>(in(MCR) | 0x08));
  serial_reset_buffers();
  return 0;
}

void serial_set_line(std::uint16_t rate, std::uint8_t line_control) {
  if (rate == 0) return;
  // The divisor is 115200 / rate: 300 gives 384 (DLL 0x80, DLM 0x01), and 9600 gives 12. The rate
  // 0 returns above, before any division by zero.
  auto divisor = static_cast<std::uint16_t>(115200 / rate);
  port_driver.ports->disable_interrupts();
  // 0xFF sets DLAB so that offsets 0 and 1 reach the divisor latch; the last LCR write clears DLAB
  // again.
  out(LCR, 0xFF);
  out(DLL, static_cast<std::uint8_t>(divisor & 0xFF));
  out(DLM, static_cast<std::uint8_t>(divisor >> 8));
  out(LCR, static_cast<std::uint8_t>(line_control & 0x7F));
  port_driver.ports->enable_interrupts();
}

void serial_set_modem_control(std::uint8_t value) {
  out(MCR, static_cast<std::uint8_t>(value | 0x08));
}

void serial_put(std::uint8_t byte) {
  std::uint16_t position = port_driver.tx.write.load(std::memory_order_relaxed);
  std::uint16_t following = next(position);
  // The handler frees slots; the wait sleeps a little so that a slow line
  // does not keep a processor busy.
  while (following == port_driver.tx.read.load(std::memory_order_acquire)) {
    if (port_driver.wait_hook) port_driver.wait_hook();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  port_driver.tx.bytes[position] = byte;
  port_driver.tx.write.store(following, std::memory_order_release);
  // Writing IER with THRE enabled while THR is empty makes the UART request an interrupt. This
  // restarts a transmitter that the handler stopped by writing 0x01.
  out(IER, 0x03);
}

std::uint8_t serial_get() {
  std::uint16_t position = port_driver.rx.read.load(std::memory_order_relaxed);
  // The 0 returned on empty cannot be told from a received 0 byte, so callers check
  // serial_rx_count first.
  if (position == port_driver.rx.write.load(std::memory_order_acquire)) return 0;
  std::uint8_t byte = port_driver.rx.bytes[position];
  port_driver.rx.read.store(next(position), std::memory_order_release);
  return byte;
}

int serial_rx_count() { return count(port_driver.rx); }
int serial_tx_count() { return count(port_driver.tx); }

std::uint16_t serial_line_status() {
  std::uint8_t msr = in(MSR);
  std::uint8_t lsr = in(LSR);
  return static_cast<std::uint16_t>(msr << 8 | lsr);
}

void serial_close() {
  // The line is masked before the UART is touched, so no interrupt arrives midway.
  port_driver.ports->out(kPicMask, static_cast<std::uint8_t>(port_driver.ports->in(kPicMask) |
                                                             port_driver.port.mask_bit()));
  out(LCR, static_cast<std::uint8_t>(in(LCR)&0x7F));
  out(IER, 0);
  // 0xF7 clears OUT2, which disconnects the interrupt output.
  out(MCR, static_cast<std::uint8_t>(in(MCR)&0xF7));
  port_driver.ports->set_vector(port_driver.port.vector(), port_driver.saved_vector);
}

void serial_interrupt() {
  // Bits 1-2 of IIR give 0x04 for received data and 0x02 for THRE; any other value only gets
  // acknowledged.
  switch (in(IIR)&0x06) {
    case 0x04: {  // received data
      std::uint8_t byte = in(RBR);
      std::uint16_t position = port_driver.rx.write.load(std::memory_order_relaxed);
      port_driver.rx.bytes[position] = byte;
      std::uint16_t following = next(position);
      // Full: the byte is dropped and its slot reused by the next one.
      if (following != port_driver.rx.read.load(std::memory_order_acquire)) {
        port_driver.rx.write.store(following, std::memory_order_release);
      }
      break;
    }
    case 0x02: {  // transmitter holding register empty
      std::uint16_t position = port_driver.tx.read.load(std::memory_order_relaxed);
      if (position == port_driver.tx.write.load(std::memory_order_acquire)) {
        // With nothing to send, only the receive interrupt stays on until serial_put enables THRE
        // again.
        out(IER, 0x01);
      } else {
        out(THR, port_driver.tx.bytes[position]);
        port_driver.tx.read.store(next(position), std::memory_order_release);
      }
      break;
    }
    default:
      break;
  }
  port_driver.ports->out(kPicCommand, 0x20);
  std::uint8_t ier = in(IER);
  // The 8259 reacts only to rising edges, so a condition that is still pending keeps the output
  // high and would never interrupt again. Dropping IER to 0 and restoring it makes a fresh edge.
  out(IER, 0);
  out(IER, ier);
}
