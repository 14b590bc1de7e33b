/*
 * Drives a host serial device through a POSIX descriptor as the UART's line. The constructor opens
 * the device, locks it, saves its settings and puts it in raw mode. configure turns the divisor
 * and register bits into termios fields and modem lines, and close undoes what the constructor
 * changed. send and receive move one byte each, with poll bounding every wait. The first failure
 * is recorded once, under a mutex shared by every line, after which send and receive refuse all
 * work.
 */
#include "tools/fennik/host_line.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace {

std::mutex failure_mutex;

// Chooses the fastest table rate not above 115200 / divisor. Divisor 12 gives 9600, and divisor 7
// (16457) also gives B9600. A zero divisor, or a rate below 300, falls back to B9600.
speed_t speed_for(unsigned divisor) {
  unsigned rate = divisor ? 115200 / divisor : 9600;
  // clang-format off
  struct {
    unsigned rate;
    speed_t speed;
  } const table[] = {{300, B300},     {1200, B1200},   {2400, B2400},  {4800, B4800},
                     {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600},
                     {115200, B115200}};
  speed_t best = B9600;
  for (const auto& t : table) {
    if (t.rate <= rate) best = t.speed;
  }
  return best;
}

}  // namespace

int modem_lines_for(int found, std::uint8_t mcr) {
  int lines = found;
  if (mcr & 0x01) lines |= TIOCM_DTR;
  if (mcr & 0x02) lines |= TIOCM_RTS;
  return lines;
}

host_line::host_line(const std::string& device) : device_(device) {
  fd_ = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    failure_ = std::strerror(errno);
    return;
  }
  // saved_ must be read here, because close writes it back.
  if (!isatty(fd_) || tcgetattr(fd_, &saved_) != 0) {
    failure_ = "not a terminal device";
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Later opens of the device fail until close issues TIOCNXCL.
  ioctl(fd_, TIOCEXCL);
  // Pseudo-terminals have no modem lines: failing here is no error.
  has_modem_lines_ = ioctl(fd_, TIOCMGET, &saved_modem_lines_) == 0;
  termios raw = saved_;
  cfmakeraw(&raw);
  // CREAD enables the receiver, and CLOCAL makes the line ignore the modem status lines.
  raw.c_cflag |= CREAD | CLOCAL;
  tcsetattr(fd_, TCSANOW, &raw);
}

host_line::~host_line() { close(); }

void host_line::close() {
  if (fd_ < 0) return;
  // Draining is skipped once the line has failed, so close does not block on a dead device.
  if (failure().empty()) tcdrain(fd_);
  tcsetattr(fd_, TCSANOW, &saved_);
  if (has_modem_lines_) ioctl(fd_, TIOCMSET, &saved_modem_lines_);
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

void host_line::fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(failure_mutex);
  if (failure_.empty()) failure_ = why;
}

std::string host_line::failure() const {
  std::lock_guard<std::mutex> lock(failure_mutex);
  return failure_;
}

void host_line::configure(unsigned divisor, std::uint8_t line_control, std::uint8_t modem_control) {
  if (fd_ < 0) return;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return;
  // Clears all framing, then rebuilds it from line_control. Bits 0 and 1 give the word size, bit 2
  // two stop bits, bit 3 parity, and bit 4 even parity. For example, 0x03, as run_fennik sets it,
  // gives 8-n-1.
  t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS));
  static const tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[line_control & 0x03];
  if (line_control & 0x04) t.c_cflag |= CSTOPB;
  if (line_control & 0x08) t.c_cflag |= PARENB;
  if ((line_control & 0x08) && !(line_control & 0x10)) t.c_cflag |= PARODD;
  if (modem_control & 0x20) t.c_cflag |= CRTSCTS;
  cfsetispeed(&t, speed_for(divisor));
  cfsetospeed(&t, speed_for(divisor));
  tcsetattr(fd_, TCSANOW, &t);
  if (has_modem_lines_) {
    // Starts from the lines saved at open, not the current ones.
    int lines = modem_lines_for(saved_modem_lines_, modem_control);
    ioctl(fd_, TIOCMSET, &lines);
  }
}

// Returns 1 when the byte was written, 0 when the caller should try again (no room within 2 ms, an
// interrupt, or EAGAIN), and -1 once the line has failed.
int host_line::send(std::uint8_t byte) {
  if (fd_ < 0 || !failure().empty()) return -1;
  pollfd p{fd_, POLLOUT, 0};
  int r = poll(&p, 1, 2);
  if (r == 0 || (r < 0 && errno == EINTR)) return 0;
  // A hang-up that still reports POLLOUT is left to the write to settle.
  if (r < 0 || (p.revents & (POLLERR | POLLNVAL)) || ((p.revents & POLLHUP) && !(p.revents & POLLOUT))) {
    fail(r < 0 ? std::strerror(errno) : "hang-up");
    return -1;
  }
  ssize_t n = write(fd_, &byte, 1);
  if (n == 1) return 1;
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
  fail(n < 0 ? std::strerror(errno) : "the line took nothing");
  return -1;
}

// Returns the byte as 0 to 255, -1 when nothing arrived in time, or -2 once the line has failed.
int host_line::receive(int timeout_ms) {
  if (fd_ < 0 || !failure().empty()) return -2;
  pollfd p{fd_, POLLIN, 0};
  int r = poll(&p, 1, timeout_ms);
  if (r < 0) return errno == EINTR ? -1 : (fail(std::strerror(errno)), -2);
  if (r == 0) return -1;
  if (p.revents & POLLIN) {
    unsigned char byte;
    ssize_t n = read(fd_, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
    // A read of 0 bytes after POLLIN means the other end hung up.
    fail(n == 0 ? "hang-up" : std::strerror(errno));
    return -2;
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    fail("hang-up");
    return -2;
  }
  return -1;
}

// clang-format on
