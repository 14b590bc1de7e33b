// The printer's side of a pseudo-terminal pair: tests hand FENNIK the other
// side as its serial line and read the job here, answering as a printer does.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

class printer_line {
 public:
  printer_line() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    fcntl(master_, F_SETFD, FD_CLOEXEC);  // FENNIK must not hold the printer's side
    grantpt(master_);
    unlockpt(master_);
    device_ = ptsname(master_);
  }
  ~printer_line() { hang_up(); }
  const std::string& device() const { return device_; }

  // Reads what arrives until `done` says the job is complete, or nothing
  // came for `quiet` (then returns what there is).
  template <typename F>
  std::string read_until(F done,
                         std::chrono::milliseconds quiet = std::chrono::milliseconds(3000)) {
    std::string got;
    auto last = std::chrono::steady_clock::now();
    while (!done(got) && std::chrono::steady_clock::now() - last < quiet) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
          got.append(buf, static_cast<std::size_t>(n));
          last = std::chrono::steady_clock::now();
        }
      }
    }
    return got;
  }
  std::string read_job() {
    return read_until([](const std::string& s) { return s.find('\x04') != std::string::npos; });
  }
  void reply(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "reply failed";
  }
  // The terminal's local modes (echo, canonical input), as the program left them.
  tcflag_t local_modes() {
    termios t{};
    tcgetattr(master_, &t);
    return t.c_lflag & (ECHO | ICANON);
  }
  // The line's settings (a pseudo-terminal's two sides share them).
  termios settings() {
    termios t{};
    tcgetattr(master_, &t);
    return t;
  }
  // True while a program holds the line exclusively (TIOCEXCL).
  bool held_exclusively() {
    int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true;  // not even root may open it
    int exclusive = 0;
    ioctl(fd, TIOCGEXCL, &exclusive);
    close(fd);
    return exclusive != 0;
  }
  void hang_up() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string device_;
};
