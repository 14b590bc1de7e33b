/*
 * Emulates one 8250 UART and the parts of the 8259 that the driver touches, behind the io_ports
 * interface. in and out change registers under mutex_ and then recompute the interrupt output,
 * latching each rising edge in edge_. The service thread runs only when a line is attached. It
 * moves bytes between THR/RBR and the line, and it calls the handler at vector 8 + irq while
 * holding cpu_, so disable_interrupts holds delivery back. stop must run before the line goes
 * away; the destructor calls it.
 */
#include "tools/fennik/pc_serial.h"

#include <chrono>

namespace {
// These are the 8259's command (end-of-interrupt) and mask port addresses, answered whatever base
// the UART has.
enum : std::uint16_t { kPicCommand = 0x20, kPicMask = 0x21 };
}

pc_serial_model::pc_serial_model(std::uint16_t base, int irq, serial_line* line)
    : line_(line), base_(base), irq_(irq) {
  // Without a line no thread runs, so no byte ever moves and no handler is ever called.
  if (line_) thread_ = std::thread(&pc_serial_model::service, this);
}

pc_serial_model::~pc_serial_model() { stop(); }

void pc_serial_model::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // A second call finds the thread already joined, which makes stop idempotent.
  if (thread_.joinable()) thread_.join();
}

interrupt_handler pc_serial_model::get_vector(int vector) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Masking with 0xFF keeps any vector number inside the 256-entry table; vector 267, for example,
  // maps to 11.
  return vectors_[vector & 0xFF];
}

void pc_serial_model::set_vector(int vector, interrupt_handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  vectors_[vector & 0xFF] = handler;
}

bool pc_serial_model::interrupt_output() const {
  bool request = ((ier_ & 0x01) && data_ready_) || ((ier_ & 0x02) && thre_pending_);
  return request && (mcr_ & 0x08);  // OUT2 connects the UART to its line
}

void pc_serial_model::update_interrupt() {
  bool now = interrupt_output();
  // edge_ stays set until the service thread delivers it, so a rise seen while the line is masked
  // or in service is not lost.
  if (now && !output_) edge_ = true;  // the 8259 reacts to rising edges
  output_ = now;
  changed_.notify_all();
}

void pc_serial_model::reconfigure() {
  if (line_) line_->configure(divisor(), lcr_, mcr_);
}

std::uint8_t pc_serial_model::in(std::uint16_t address) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address == kPicMask) return pic_mask_;
  if (line_ == nullptr || address < base_ || address > base_ + 7) return 0xFF;
  bool dlab = lcr_ & 0x80;
  std::uint8_t value = 0;
  switch (address - base_) {
    case 0:
      if (dlab) return dll_;
      value = rbr_;
      data_ready_ = false;
      break;
    case 1:
      return dlab ? dlm_ : ier_;
    case 2:
      // Received data outranks THRE, as on the 8250; the value 0x01 means no interrupt is pending.
      if ((ier_ & 0x01) && data_ready_) return 0x04;
      if ((ier_ & 0x02) && thre_pending_) {
        thre_pending_ = false;  // reading the IIR that reports it clears it
        value = 0x02;
        break;
      }
      return 0x01;
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5:
      // Bit 0 is data ready; 0x60 (holding register and shifter empty) shows whenever THR is
      // empty.
      return static_cast<std::uint8_t>((data_ready_ ? 0x01 : 0) | (thr_full_ ? 0 : 0x60));
    case 6:
      return 0;
    default:
      return 0;
  }
  update_interrupt();
  return value;
}

void pc_serial_model::out(std::uint16_t address, std::uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (address == kPicMask) {
    pic_mask_ = value;
    changed_.notify_all();
    return;
  }
  if (address == kPicCommand) {
    // 0x20 is the non-specific end of interrupt; only it lets the next interrupt through.
    if (value == 0x20) in_service_ = false;
    changed_.notify_all();
    return;
  }
  if (line_ == nullptr || address < base_ || address > base_ + 7) return;
  bool dlab = lcr_ & 0x80;
  switch (address - base_) {
    case 0:
      if (dlab) {
        dll_ = value;
        return;
      }
      thr_ = value;
      thr_full_ = true;
      thre_pending_ = false;
      break;
    case 1:
      if (dlab) {
        dlm_ = value;
        return;
      }
      ier_ = value & 0x0F;
      if ((ier_ & 0x02) && !thr_full_) thre_pending_ = true;  // an 8250 asks at once
      break;
    case 3: {
      bool was_dlab = dlab;
      lcr_ = value;
      // The divisor goes to the line only when DLAB is cleared, after both latch bytes have been
      // written.
      if (was_dlab && !(lcr_ & 0x80)) reconfigure();
      break;
    }
    case 4:
      mcr_ = value;
      reconfigure();
      break;
    // Writes to the IIR, LSR, MSR and scratch offsets are ignored.
    default:
      return;
  }
  update_interrupt();
}

void pc_serial_model::service() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop_) {
      // A byte in the holding register still goes out, as the real UART
      // shifts it out after the driver is closed.
      if (thr_full_) {
        std::uint8_t byte = thr_;
        thr_full_ = false;
        lock.unlock();
        // Busy answers (0) are retried up to 500 times; a failure (-1) ends the flush at once.
        for (int tries = 0; tries < 500 && line_->send(byte) == 0; ++tries) {
        }
      }
      return;
    }
    bool unmasked = !(pic_mask_ & (1 << irq_));
    if (edge_ && unmasked && !in_service_ && vectors_[8 + irq_]) {
      edge_ = false;
      in_service_ = true;
      interrupt_handler handler = vectors_[8 + irq_];
      // mutex_ is released before cpu_ is taken because the handler calls in and out, which lock
      // mutex_. Holding cpu_ makes delivery wait while the driver has interrupts off.
      lock.unlock();
      {
        std::lock_guard<std::mutex> processor(cpu_);
        handler();
      }
      lock.lock();
      continue;
    }
    // The receiver and the transmitter work side by side, as in the UART.
    bool progressed = false;
    // RBR is refilled only after the driver has read it; until then the next byte waits in the
    // line.
    if (!data_ready_) {
      lock.unlock();
      // This polls without waiting while a byte waits to be sent, so the transmitter is not held
      // back by the 2 ms receive timeout.
      int byte = line_->receive(thr_full_ ? 0 : 2);
      lock.lock();
      if (byte >= 0) {
        rbr_ = static_cast<std::uint8_t>(byte);
        data_ready_ = true;
        update_interrupt();
        progressed = true;
      }
    }
    if (thr_full_) {
      std::uint8_t byte = thr_;
      lock.unlock();
      int sent = line_->send(byte);
      lock.lock();
      if (sent == 1) {
        thr_full_ = false;
        thre_pending_ = true;
        update_interrupt();
        progressed = true;
      } else if (sent < 0) {
        // A failed line is retried after at most 20 ms.
        changed_.wait_for(lock, std::chrono::milliseconds(20));
      }
    }
    if (progressed) continue;
    changed_.wait_for(lock, std::chrono::milliseconds(2));
  }
}
