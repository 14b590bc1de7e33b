#include "sa/platform/console_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

namespace {

int tty = -1;
termios saved;
bool raw = false;

void restore() {
  if (tty >= 0 && raw) tcsetattr(tty, TCSANOW, &saved);
  raw = false;
}

void restore_and_reraise(int sig) {
  restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

bool console_open() {
  if (tty >= 0) return true;
  tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  // In the background, changing the terminal's modes would stop the program
  // (SIGTTOU) while it holds whatever it holds: no terminal, then.
  if (tcgetpgrp(tty) != getpgrp() || tcgetattr(tty, &saved) != 0) {
    close(tty);
    tty = -1;
    return false;
  }
  termios mode = saved;
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  static bool handlers_installed = false;
  if (!handlers_installed) {
    std::atexit(restore);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction sa {};
      sa.sa_handler = restore_and_reraise;
      sigemptyset(&sa.sa_mask);
      sigaction(sig, &sa, nullptr);
    }
    handlers_installed = true;
  }
  raw = tcsetattr(tty, TCSANOW, &mode) == 0;
  return true;
}

void console_close() {
  restore();
  if (tty >= 0) close(tty);
  tty = -1;
}

bool console_is_open() { return tty >= 0; }

bool console_key_waiting() {
  if (tty < 0) return false;
  pollfd p{tty, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

namespace {

// The next byte of the terminal, waiting at most `timeout_ms` (-1: for
// ever); -1 when none came.
int next_byte(int timeout_ms) {
  if (timeout_ms >= 0) {
    pollfd p{tty, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return -1;
  }
  unsigned char c;
  return read(tty, &c, 1) == 1 ? c : -1;
}

}  // namespace

int console_read_key() {
  if (tty < 0) return -1;
  int c = next_byte(-1);
  if (c != kEscapeKey) return c;
  // A terminal sends the bytes of one key together; a person cannot type
  // ESC and another key within 50 ms.
  constexpr int kSequenceGap = 50;
  int introducer = next_byte(kSequenceGap);
  if (introducer < 0) return kEscapeKey;
  if (introducer == 'O') {
    int final_byte = next_byte(kSequenceGap);
    return final_byte < 0 ? kExtendedKey + 'O' : kExtendedKey + final_byte;
  }
  if (introducer != '[') return introducer;  // Alt and a key: the key
  // Parameters and intermediates (0x20 to 0x3F) up to a final byte.
  for (;;) {
    int b = next_byte(kSequenceGap);
    if (b < 0) return kExtendedKey + '[';
    if (b >= 0x40 && b <= 0x7E) return kExtendedKey + b;
  }
}

int console_output() { return tty; }
