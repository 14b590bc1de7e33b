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
  if (tcgetattr(tty, &saved) != 0) {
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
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

bool console_key_waiting() {
  if (tty < 0) return false;
  pollfd p{tty, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int console_read_key() {
  if (tty < 0) return -1;
  unsigned char c;
  return read(tty, &c, 1) == 1 ? c : -1;
}

int console_output() { return tty; }
