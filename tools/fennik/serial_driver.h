// Interrupt-driven driver for one PC serial port (COM1 to COM4, 8250 UART),
// programmed through I/O ports, with 4096-byte receive and transmit rings
// (4095 usable each) shared with its interrupt handler. Each ring has one
// writer and one reader; positions are published after the byte is stored.
#pragma once

#include <cstdint>

#include "tools/fennik/io_ports.h"

// The PC the driver runs on; set before serial_open.
void serial_use_ports(io_ports& ports);

// 0 on success; non-zero when the UART does not answer (nothing stays
// installed then).
int serial_open(int index);
void serial_set_line(std::uint16_t rate, std::uint8_t line_control);
void serial_set_modem_control(std::uint8_t value);  // OUT2 is added
void serial_put(std::uint8_t byte);                 // waits while full
std::uint8_t serial_get();                          // 0 when empty
int serial_rx_count();
int serial_tx_count();
std::uint16_t serial_line_status();  // MSR high, LSR low
void serial_close();
void serial_reset_buffers();
void serial_interrupt();

// Called while serial_put waits for room; lets a program leave a wait that
// would otherwise last for ever (a failed line, a signal). Default: none.
void serial_set_wait_hook(void (*hook)());
