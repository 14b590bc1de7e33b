// The serial port driver against the model of the PC's serial hardware, with
// a line in memory at the far end.
#include "tools/fennik/serial_driver.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "testing/eventually.h"
#include "testing/memory_line.h"
#include "tools/fennik/host_line.h"
#include "tools/fennik/pc_serial.h"

namespace {

using namespace std::chrono_literals;

// Counts the calls of the wait hook, which serial_put makes while the transmit ring is full.
std::atomic<int> waits_for_room{0};
void count_wait() { ++waits_for_room; }

// Installed on vector 12 so that the absent-UART test can check it is left in place.
void dummy_handler() {}

TEST(SerialDriver, ProgramsRatesLineAndModemControl) {
  memory_line line;
  // COM2 uses IRQ 3, vector 11 and 8259 mask bit 0x08, and the model's initial mask 0xB8 has that
  // bit set.
  pc_serial_model pc(0x2F8, 3, &line);
  serial_use_ports(pc);
  ASSERT_EQ(serial_open(1), 0);
  EXPECT_EQ(pc.modem_control(), 0x08);  // OUT2
  EXPECT_EQ(pc.pic_mask() & 0x08, 0);   // IRQ 3 unmasked
  const struct {
    std::uint16_t rate;
    unsigned divisor;
  } rates[] = {{300, 384}, {2400, 48}, {4800, 24}, {9600, 12}, {19200, 6}};
  for (const auto& r : rates) {
    serial_set_line(r.rate, 0x03);
    EXPECT_EQ(pc.divisor(), r.divisor) << r.rate;
    EXPECT_EQ(pc.line_control(), 0x03);
    EXPECT_EQ(line.configured_divisor(), r.divisor);
  }
  serial_set_line(300, 0x03);
  // 384 is 0x180, so DLL is 0x80 and DLM is 0x01.
  EXPECT_EQ(pc.divisor() & 0xFF, 0x80u);
  EXPECT_EQ(pc.divisor() >> 8, 0x01u);
  serial_set_line(0, 0x1F);  // touches nothing
  EXPECT_EQ(pc.divisor(), 384u);
  EXPECT_EQ(pc.line_control(), 0x03);

  // The driver ORs in OUT2 (0x08), so 0x01 becomes 0x09 and 0x23 becomes 0x2B.
  for (auto [value, mcr] : {std::pair{0x01, 0x09}, {0x23, 0x2B}, {0x03, 0x0B}}) {
    serial_set_modem_control(static_cast<std::uint8_t>(value));
    EXPECT_EQ(pc.modem_control(), mcr);
  }
  EXPECT_EQ(serial_line_status() & 0xFF, 0x60);  // holding register and shifter empty
  serial_close();
  EXPECT_EQ(pc.modem_control() & 0x08, 0);
  EXPECT_EQ(pc.pic_mask() & 0x08, 0x08);
  // The saved vector was null before open, so close puts null back.
  EXPECT_EQ(pc.get_vector(11), nullptr);
}

TEST(SerialDriver, AbsentUartLeavesNothingInstalled) {
  // With no line the model answers 0xFF at every UART address, so the IER read-back check fails.
  pc_serial_model empty(0x3F8, 4, nullptr);
  serial_use_ports(empty);
  empty.set_vector(12, dummy_handler);
  std::uint8_t mask = empty.pic_mask();
  EXPECT_NE(serial_open(0), 0);
  EXPECT_EQ(empty.get_vector(12), dummy_handler);
  // Open cleared bit 4 and the restore set it again; the initial 0xB8 already had that bit set, so
  // the mask is unchanged.
  EXPECT_EQ(empty.pic_mask(), mask);
}

TEST(SerialDriver, IndexOutsideZeroToTwoSelectsCom4) {
  memory_line line;
  pc_serial_model com4(0x2E8, 3, &line);
  serial_use_ports(com4);
  // Index 7 maps to COM4 at 0x2E8.
  EXPECT_EQ(serial_open(7), 0);
  serial_close();
  EXPECT_EQ(serial_open(3), 0);
  serial_close();
  pc_serial_model com2(0x2F8, 3, &line);
  serial_use_ports(com2);
  // Index 7 still means 0x2E8, where the model at 0x2F8 answers 0xFF.
  EXPECT_NE(serial_open(7), 0);
}

TEST(SerialDriver, SendsAndReceivesInOrder) {
  memory_line line;
  pc_serial_model pc(0x3F8, 4, &line);
  serial_use_ports(pc);
  ASSERT_EQ(serial_open(0), 0);
  EXPECT_EQ(serial_get(), 0);  // empty: 0, nothing changes
  EXPECT_EQ(serial_rx_count(), 0);
  const std::string job = "%!PS\n/Helvetica findfont 12 scalefont setfont\n";
  for (char c : job) serial_put(static_cast<std::uint8_t>(c));
  EXPECT_TRUE(eventually([&] { return line.sent() == job; })) << line.sent();
  EXPECT_TRUE(eventually([] { return serial_tx_count() == 0; }));
  // These are 24 bytes ending in a NUL, which serial_get returns as 0, just as it does on an empty
  // ring; the count tells the two apart.
  line.feed(std::string("%%[ status: idle ]%%\r\n\0", 24));
  EXPECT_TRUE(eventually([] { return serial_rx_count() == 24; }));
  std::string got;
  for (int i = 0; i < 24; ++i) got += static_cast<char>(serial_get());
  EXPECT_EQ(got, std::string("%%[ status: idle ]%%\r\n\0", 24));
  EXPECT_EQ(serial_rx_count(), 0);
  serial_close();
}

TEST(SerialDriver, FullTransmitRingWaitsUntilTheHandlerSendsAByte) {
  memory_line line;
  pc_serial_model pc(0x3F8, 4, &line);
  serial_use_ports(pc);
  ASSERT_EQ(serial_open(0), 0);
  line.hold(true);
  serial_put('a');  // goes to the holding register, where the line holds it
  // The handler has moved 'a' into THR, which leaves the ring empty.
  EXPECT_TRUE(eventually([] { return serial_tx_count() == 0; }));
  std::atomic<int> queued{0};
  waits_for_room = 0;
  serial_set_wait_hook(count_wait);  // the driver asks it while it waits for room
  std::thread writer([&] {
    for (int i = 0; i < 4096; ++i) {
      serial_put(static_cast<std::uint8_t>('0' + i % 10));
      ++queued;
    }
  });
  // 4095 bytes fill the ring, since its one spare slot stays unused.
  EXPECT_TRUE(eventually([&] { return queued == 4095; }));
  EXPECT_TRUE(eventually([] { return waits_for_room > 0; }));  // the 4096th waits
  EXPECT_EQ(queued.load(), 4095);
  EXPECT_EQ(serial_tx_count(), 4095);
  line.hold(false);
  writer.join();
  serial_set_wait_hook(nullptr);
  // The line gets 4097 bytes: 'a' followed by the 4096 digits.
  EXPECT_TRUE(eventually([&] { return line.sent().size() == 4097; }));
  EXPECT_EQ(line.sent().substr(0, 11), "a0123456789");
  serial_close();
}

TEST(SerialDriver, FullReceiveRingDropsBytes) {
  memory_line line;
  pc_serial_model pc(0x3F8, 4, &line);
  serial_use_ports(pc);
  ASSERT_EQ(serial_open(0), 0);
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += static_cast<char>('A' + i % 26);
  line.feed(burst);
  // The rest arrives and is dropped; the UART's receiver ends up empty.
  EXPECT_TRUE(eventually([&] { return line.waiting() == 0 && !(serial_line_status() & 0x01); }));
  // The first 4095 bytes fill the ring; each later byte is written into the spare slot and then
  // overwritten by the next one.
  EXPECT_EQ(serial_rx_count(), 4095);
  std::string got;
  while (serial_rx_count() > 0) got += static_cast<char>(serial_get());
  EXPECT_EQ(got, burst.substr(0, 4095));  // the first 4095 stay, the rest are lost
  serial_close();
}

// The modem control register only raises DTR and RTS: a device found with
// them up keeps them, so printers cabled for DTR/DSR handshaking go on.
TEST(HostLine, ModemLinesOnlyRiseFromWhatTheDeviceHad) {
  // CTS and DSR are lines the MCR does not drive, and the result must carry them through
  // unchanged.
  const int other = TIOCM_CTS | TIOCM_DSR;
  const struct {
    int found;
    std::uint8_t mcr;
    int lines;
  } cases[] = {
      {TIOCM_DTR | TIOCM_RTS, 0x09, TIOCM_DTR | TIOCM_RTS},
      {0, 0x0B, TIOCM_DTR | TIOCM_RTS},
      {0, 0x09, TIOCM_DTR},
      {TIOCM_RTS, 0x00, TIOCM_RTS},
      {other, 0x02, other | TIOCM_RTS},
  };
  // Each expected value is the found lines plus DTR for MCR bit 0 and RTS for MCR bit 1; no line
  // that was found is ever dropped.
  for (const auto& c : cases) EXPECT_EQ(modem_lines_for(c.found, c.mcr), c.lines) << int{c.mcr};
}

}  // namespace
