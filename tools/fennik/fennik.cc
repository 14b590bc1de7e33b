#include "tools/fennik/fennik.h"

#include <errno.h>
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
#include "sa/text/input_file.h"
#include "tools/fennik/fennik_options.h"
#include "tools/fennik/host_line.h"
#include "tools/fennik/pc_serial.h"
#include "tools/fennik/serial_driver.h"

namespace {

constexpr std::uint8_t kXon = 0x11, kXoff = 0x13, kCtrlT = 0x14, kEndOfJob = 0x04;
constexpr std::uint16_t kTransmitterEmpty = 0x0040;  // LSR: nothing left to shift out

// Everything one run holds. The driver calls back into the run through its
// wait hook, which takes no argument, so the run in progress is reachable
// from here.
struct fennik_run {
  fennik_options settings;
  std::string device;
  host_line* line = nullptr;
  pc_serial_model* pc = nullptr;
  std::uint8_t pending_key = 0;  // Ctrl-T from its key press until it is sent
  bool port_open = false;
};
fennik_run* current = nullptr;

std::atomic<int> stop_signal{0};
void on_signal(int sig) { stop_signal.store(sig); }

// Every way out after the port is open ends here: the driver leaves its
// vector, the model stops, the device gets its settings back and its lock
// released, and the terminal its modes, before the program ends.
[[noreturn]] void finish(int status) {
  if (current) {
    if (current->port_open) serial_close();
    if (current->pc) current->pc->stop();
    if (current->line) current->line->close();
  }
  console_close();
  std::fflush(nullptr);
  std::exit(status);
}

// Ends the run when a signal came or the line to the printer is gone, so
// that no wait lasts for ever on a line that no longer exists.
void check_way_out() {
  if (int sig = stop_signal.load()) finish(128 + sig);
  if (current && current->line && !current->line->failure().empty()) {
    std::fprintf(diag_err(), "FENNIK: the line to %s failed: %s\n", current->device.c_str(),
                 current->line->failure().c_str());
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

// One key: Ctrl-T becomes the pending key, ESC quits. Keys a terminal sends
// as sequences (arrows, function keys) arrive whole, as one key.
int handle_key(fennik_run& run) {
  int key = console_read_key();
  check_way_out();  // a signal ends the wait for a key too
  if (key == kCtrlT) {
    run.pending_key = kCtrlT;
    return kCtrlT;
  }
  if (key == kEscapeKey) finish(0);
  return key;
}

void echo_replies(const fennik_run& run) {
  while (serial_rx_count() != 0) {
    std::uint8_t b = serial_get();
    switch (b) {
      case 0x00:
      case 0x08:
        show('#');
        break;
      case 0x0D:
        show("\r\n", 2);
        break;
      case kXoff:
        show('z');
        if (run.settings.software_handshake) next_nonzero_byte();  // the XON, unseen
        break;
      default:
        show(static_cast<char>(b));
        break;
    }
  }
}

void send_file_byte(fennik_run& run, std::uint8_t byte) {
  const fennik_options& s = run.settings;
  echo_replies(run);
  if (console_key_waiting()) handle_key(run);
  if (serial_rx_count() > 2048) {
    if (s.hardware_handshake)
      serial_set_modem_control(0x01);
    else
      serial_put(kXoff);
    while (serial_rx_count() > 0) show(static_cast<char>(serial_get()));
    if (s.hardware_handshake)
      serial_set_modem_control(0x03);
    else
      serial_put(kXon);
  }
  if (s.lf_to_cr && byte == '\n') byte = '\r';
  serial_put(byte);
  if (run.pending_key && (byte == '\n' || byte == '\r')) {
    serial_put(run.pending_key);
    run.pending_key = 0;
  }
  check_way_out();
}

enum class file_sent { whole, cannot_open, read_failed };

// A file in text mode: CR bytes dropped, Ctrl-Z ends it.
file_sent send_file(fennik_run& run, const char* name) {
  FILE* f = open_input(name);
  if (f == nullptr) return file_sent::cannot_open;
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
      if (b != '\r') send_file_byte(run, b);
    }
  }
  bool failed = !ended && std::ferror(f);
  int error = errno;
  std::fclose(f);
  if (!failed) return file_sent::whole;
  report_read_error(name, error);
  return file_sent::read_failed;
}

// Shows the printer's messages until a key other than Ctrl-T is pressed.
// Without a terminal no key can come: the wait ends at once.
void wait_for_messages(fennik_run& run) {
  if (!console_is_open()) return;
  for (;;) {
    if (std::uint8_t b = serial_get()) show(static_cast<char>(b));
    if (!console_key_waiting()) {
      pause_briefly();
      continue;
    }
    if (handle_key(run) == kCtrlT) {
      serial_put(kCtrlT);
      run.pending_key = 0;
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
  fennik_run run;
  run.settings = parse_fennik_switches(argc, argv);
  const fennik_options& s = run.settings;
  if (s.exit_status >= 0) return s.exit_status;
  std::fputs("Simple PS.  Press ESC to Quit.\n\n", diag_out());
  std::fflush(diag_out());

  run.device = device_for(s.port);
  host_line host(run.device);
  com_port_resources com = com_port(s.port);
  pc_serial_model pc(com.base, com.irq, host.opened() ? &host : nullptr);
  run.line = &host;
  run.pc = &pc;
  current = &run;
  serial_use_ports(pc);
  serial_set_wait_hook(check_way_out);
  if (serial_open(s.port) != 0) {
    std::fputs("Error initalizing COM Port.\n", diag_out());
    std::fflush(diag_out());
    std::fprintf(diag_err(), "FENNIK: cannot use %s: %s\n", run.device.c_str(),
                 host.failure().empty() ? "no answer" : host.failure().c_str());
    current = nullptr;
    return 1;
  }
  run.port_open = true;
  console_open();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
  serial_set_line(s.rate, 0x03);
  if (s.hardware_handshake) serial_set_modem_control(0x23);

  bool unreadable = false;
  for (int i = s.first_file; i < argc; ++i) {
    switch (send_file(run, argv[i])) {
      case file_sent::whole:
        break;
      case file_sent::cannot_open:
        std::fprintf(diag_err(), "Can't open %s.  Skipping\n", argv[i]);
        break;
      case file_sent::read_failed:
        unreadable = true;
        break;
    }
  }
  if (s.end_of_job) serial_put(kEndOfJob);
  if (s.wait) {
    std::fputs("...Done (Press any key to exit)\n", diag_out());
    std::fflush(diag_out());
    wait_for_messages(run);
  } else {
    std::fputs("...Done\n", diag_out());
    std::fflush(diag_out());
  }
  // The whole job, the byte in the UART's holding register included, leaves
  // before the port closes; a line that fails meanwhile ends the run there.
  while (serial_tx_count() != 0) pause_briefly();
  while (!(serial_line_status() & kTransmitterEmpty)) pause_briefly();
  finish(unreadable ? 1 : 0);
}
