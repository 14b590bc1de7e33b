#include "tools/fennik/fennik.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "sa/platform/console_keys.h"
#include "sa/platform/streams.h"
#include "tools/fennik/fennik_options.h"
#include "tools/fennik/host_line.h"
#include "tools/fennik/pc_serial.h"
#include "tools/fennik/serial_driver.h"

namespace {

constexpr std::uint8_t kXon = 0x11, kXoff = 0x13, kCtrlT = 0x14, kEsc = 0x1B, kEndOfJob = 0x04;

fennik_options settings;
host_line* line = nullptr;
std::string device;
std::uint8_t pending_key = 0;
std::atomic<int> stop_signal{0};

void on_signal(int sig) { stop_signal.store(sig); }

// Closes the port and the terminal: every way out goes through here.
[[noreturn]] void finish(int status) {
  serial_close();
  console_close();
  std::fflush(nullptr);
  std::exit(status);
}

// Ends the run when a signal came or the line to the printer is gone, so
// that no wait lasts for ever on a line that no longer exists.
void check_way_out() {
  if (int sig = stop_signal.load()) finish(128 + sig);
  if (line && !line->failure().empty()) {
    std::fprintf(diag_err(), "FENNIK: the line to %s failed: %s\n", device.c_str(),
                 line->failure().c_str());
    finish(1);
  }
}

void pause_briefly() {
  check_way_out();
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The printer's replies go to the user's screen, not to standard output.
void show(const char* bytes, std::size_t n) {
  int fd = console_output() >= 0 ? console_output() : 2;
  while (n > 0) {
    ssize_t w = write(fd, bytes, n);
    if (w <= 0) return;
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
}
void show(char c) { show(&c, 1); }

std::uint8_t next_nonzero_byte() {
  for (;;) {
    if (serial_rx_count() > 0) {
      std::uint8_t b = serial_get();
      if (b != 0) return b;
    } else {
      pause_briefly();
    }
  }
}

int handle_key() {
  int key = console_read_key();
  if (key == 0x00 || key == 0xE0) key = console_read_key();
  if (key == kCtrlT) {
    pending_key = kCtrlT;
    return kCtrlT;
  }
  if (key == kEsc) finish(0);
  return key;
}

void echo_replies() {
  while (serial_rx_count() != 0) {
    std::uint8_t b = serial_get();
    switch (b) {
      case 0x00:
      case 0x08: show('#'); break;
      case 0x0D: show("\r\n", 2); break;
      case kXoff:
        show('z');
        if (settings.software_handshake) next_nonzero_byte();  // the XON, unseen
        break;
      default: show(static_cast<char>(b)); break;
    }
  }
}

void send_file_byte(std::uint8_t byte) {
  echo_replies();
  if (console_key_waiting()) handle_key();
  if (serial_rx_count() > 2048) {
    if (settings.hardware_handshake) serial_set_modem_control(0x01);
    else serial_put(kXoff);
    while (serial_rx_count() > 0) show(static_cast<char>(serial_get()));
    if (settings.hardware_handshake) serial_set_modem_control(0x03);
    else serial_put(kXon);
  }
  if (settings.lf_to_cr && byte == '\n') byte = '\r';
  serial_put(byte);
  if (pending_key && (byte == '\n' || byte == '\r')) {
    serial_put(pending_key);
    pending_key = 0;
  }
  check_way_out();
}

// A file in text mode: CR bytes dropped, Ctrl-Z ends it.
bool send_file(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  std::fprintf(diag_out(), "Printing %s...", name);
  std::fflush(diag_out());
  char buffer[4096];
  std::size_t n;
  bool ended = false;
  while (!ended && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      auto b = static_cast<std::uint8_t>(buffer[i]);
      if (b == 0x1A) {
        ended = true;
        break;
      }
      if (b != '\r') send_file_byte(b);
    }
  }
  std::fclose(f);
  return true;
}

void wait_for_messages() {
  for (;;) {
    if (std::uint8_t b = serial_get()) show(static_cast<char>(b));
    if (!console_key_waiting()) {
      pause_briefly();
      continue;
    }
    if (handle_key() == kCtrlT) {
      serial_put(kCtrlT);
      pending_key = 0;
      continue;
    }
    return;
  }
}

std::string device_for(int port) {
  std::string variable = "FENNIK_COM" + std::to_string(port + 1);
  if (const char* named = std::getenv(variable.c_str()); named && *named) return named;
  return "/dev/ttyS" + std::to_string(port);
}

}  // namespace

int run_fennik(int argc, const char* const* argv) {
  settings = parse_fennik_switches(argc, argv);
  if (settings.exit_status >= 0) return settings.exit_status;
  std::fputs("Simple PS.  Press ESC to Quit.\n\n", diag_out());
  std::fflush(diag_out());

  device = device_for(settings.port);
  host_line host(device);
  line = &host;
  com_port_resources com = com_port(settings.port);
  pc_serial_model pc(com.base, com.irq, host.opened() ? &host : nullptr);
  serial_use_ports(pc);
  serial_set_wait_hook(check_way_out);
  if (serial_open(settings.port) != 0) {
    std::fputs("Error initalizing COM Port.\n", diag_out());
    std::fflush(diag_out());
    std::fprintf(diag_err(), "FENNIK: cannot use %s: %s\n", device.c_str(),
                 host.failure().empty() ? "no answer" : host.failure().c_str());
    return 1;
  }
  console_open();
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
  serial_set_line(settings.rate, 0x03);
  if (settings.hardware_handshake) serial_set_modem_control(0x23);

  for (int i = settings.first_file; i < argc; ++i) {
    if (!send_file(argv[i])) std::fprintf(diag_err(), "Can't open %s.  Skipping\n", argv[i]);
  }
  if (settings.end_of_job) serial_put(kEndOfJob);
  if (settings.wait) {
    std::fputs("...Done (Press any key to exit)\n", diag_out());
    std::fflush(diag_out());
    wait_for_messages();
  } else {
    std::fputs("...Done\n", diag_out());
    std::fflush(diag_out());
  }
  while (serial_tx_count() != 0) pause_briefly();
  serial_close();
  console_close();
  return 0;
}
