#include "tools/fennik/serial_driver.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr int kRing = 4096;

struct port_entry {
  std::uint16_t base;
  int vector;
  std::uint8_t enable_mask;
  std::uint8_t disable_mask;
};
constexpr port_entry kPorts[4] = {
    {0x3F8, 12, 0xEF, 0x10}, {0x2F8, 11, 0xF7, 0x08},
    {0x3E8, 12, 0xEF, 0x10}, {0x2E8, 11, 0xF7, 0x08}};

enum { THR, RBR, DLL, DLM, IER, IIR, LCR, MCR, LSR, MSR };
constexpr std::uint16_t kOffsets[10] = {0, 0, 0, 1, 1, 2, 3, 4, 5, 6};
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint16_t kPicCommand = 0x20;

struct ring {
  std::uint8_t bytes[kRing];
  std::atomic<std::uint16_t> write{0};
  std::atomic<std::uint16_t> read{0};
};

struct driver_state {
  io_ports* ports = nullptr;
  std::uint16_t reg[10] = {};
  port_entry port{};
  interrupt_handler saved_vector = nullptr;
  ring rx;
  ring tx;
  void (*wait_hook)() = nullptr;
};

driver_state d;

std::uint16_t next(std::uint16_t position) { return static_cast<std::uint16_t>((position + 1) % kRing); }
std::uint8_t in(int r) { return d.ports->in(d.reg[r]); }
void out(int r, std::uint8_t v) { d.ports->out(d.reg[r], v); }

int count(const ring& r) {
  int n = r.write.load(std::memory_order_acquire) - r.read.load(std::memory_order_acquire);
  return n < 0 ? n + kRing : n;
}

void restore_vector_and_mask() {
  d.ports->out(kPicMask, static_cast<std::uint8_t>(d.ports->in(kPicMask) | d.port.disable_mask));
  d.ports->set_vector(d.port.vector, d.saved_vector);
}

}  // namespace

void serial_use_ports(io_ports& ports) { d.ports = &ports; }
void serial_set_wait_hook(void (*hook)()) { d.wait_hook = hook; }

void serial_reset_buffers() {
  d.ports->disable_interrupts();
  d.rx.read.store(0);
  d.rx.write.store(0);
  d.tx.read.store(0);
  d.tx.write.store(0);
  d.ports->enable_interrupts();
}

int serial_open(int index) {
  d.port = kPorts[index >= 0 && index <= 2 ? index : 3];
  for (int r = 0; r < 10; ++r) d.reg[r] = static_cast<std::uint16_t>(d.port.base + kOffsets[r]);
  serial_reset_buffers();
  d.saved_vector = d.ports->get_vector(d.port.vector);
  d.ports->set_vector(d.port.vector, serial_interrupt);
  d.ports->out(kPicMask, static_cast<std::uint8_t>(d.ports->in(kPicMask) & d.port.enable_mask));
  out(LCR, static_cast<std::uint8_t>(in(LCR) & 0x7F));
  out(IER, 0);
  if (in(IER) != 0) {  // no UART answers at this address
    restore_vector_and_mask();
    return 1;
  }
  out(IER, 0x03);
  do {
    in(RBR);
    in(LSR);
    in(MSR);
  } while ((in(IIR) & 0x01) == 0);
  out(MCR, static_cast<std::uint8_t>(in(MCR) | 0x08));
  serial_reset_buffers();
  return 0;
}

void serial_set_line(std::uint16_t rate, std::uint8_t line_control) {
  if (rate == 0) return;
  auto divisor = static_cast<std::uint16_t>(115200 / rate);
  d.ports->disable_interrupts();
  out(LCR, 0xFF);
  out(DLL, static_cast<std::uint8_t>(divisor & 0xFF));
  out(DLM, static_cast<std::uint8_t>(divisor >> 8));
  out(LCR, static_cast<std::uint8_t>(line_control & 0x7F));
  d.ports->enable_interrupts();
}

void serial_set_modem_control(std::uint8_t value) { out(MCR, static_cast<std::uint8_t>(value | 0x08)); }

void serial_put(std::uint8_t byte) {
  std::uint16_t position = d.tx.write.load(std::memory_order_relaxed);
  std::uint16_t following = next(position);
  // The handler frees slots; the wait sleeps a little so that a slow line
  // does not keep a processor busy.
  while (following == d.tx.read.load(std::memory_order_acquire)) {
    if (d.wait_hook) d.wait_hook();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  d.tx.bytes[position] = byte;
  d.tx.write.store(following, std::memory_order_release);
  out(IER, 0x03);
}

std::uint8_t serial_get() {
  std::uint16_t position = d.rx.read.load(std::memory_order_relaxed);
  if (position == d.rx.write.load(std::memory_order_acquire)) return 0;
  std::uint8_t byte = d.rx.bytes[position];
  d.rx.read.store(next(position), std::memory_order_release);
  return byte;
}

int serial_rx_count() { return count(d.rx); }
int serial_tx_count() { return count(d.tx); }

std::uint16_t serial_line_status() {
  std::uint8_t msr = in(MSR);
  std::uint8_t lsr = in(LSR);
  return static_cast<std::uint16_t>(msr << 8 | lsr);
}

void serial_close() {
  d.ports->out(kPicMask, static_cast<std::uint8_t>(d.ports->in(kPicMask) | d.port.disable_mask));
  out(LCR, static_cast<std::uint8_t>(in(LCR) & 0x7F));
  out(IER, 0);
  out(MCR, static_cast<std::uint8_t>(in(MCR) & 0xF7));
  d.ports->set_vector(d.port.vector, d.saved_vector);
}

void serial_interrupt() {
  switch (in(IIR) & 0x06) {
    case 0x04: {  // received data
      std::uint8_t byte = in(RBR);
      std::uint16_t position = d.rx.write.load(std::memory_order_relaxed);
      d.rx.bytes[position] = byte;
      std::uint16_t following = next(position);
      // Full: the byte is dropped and its slot reused by the next one.
      if (following != d.rx.read.load(std::memory_order_acquire)) {
        d.rx.write.store(following, std::memory_order_release);
      }
      break;
    }
    case 0x02: {  // transmitter holding register empty
      std::uint16_t position = d.tx.read.load(std::memory_order_relaxed);
      if (position == d.tx.write.load(std::memory_order_acquire)) {
        out(IER, 0x01);
      } else {
        out(THR, d.tx.bytes[position]);
        d.tx.read.store(next(position), std::memory_order_release);
      }
      break;
    }
    default:
      break;
  }
  d.ports->out(kPicCommand, 0x20);
  std::uint8_t ier = in(IER);
  out(IER, 0);
  out(IER, ier);
}
