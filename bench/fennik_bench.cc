// FENNIK over a pseudo-terminal: how fast a job moves when the printer reads
// as fast as it can, and how much processor FENNIK uses while a printer
// takes 1,900 bytes a second (a 19200 bit/s line).
//
//   fennik_bench FENNIK_PATH
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

// Wall time from just before fork until the child is reaped, the child's user plus system CPU time
// from wait4, and the bytes read from the master side.
struct result {
  double seconds;
  double cpu_seconds;
  std::size_t bytes;
};

// Runs FENNIK on a job of `size` bytes; the printer reads at most
// `bytes_per_second` (0: no limit).
result run(const char* fennik, std::size_t size, double bytes_per_second) {
  char job[] = "/tmp/fennik_bench_XXXXXX";
  int jfd = mkstemp(job);
  std::string line = "0 0 moveto 100 100 lineto stroke % a line of PostScript\n";
  std::string text;
  while (text.size() < size) text += line;
  if (write(jfd, text.data(), text.size()) < 0) std::perror("write");
  close(jfd);

  int master = posix_openpt(O_RDWR | O_NOCTTY);
  // Close-on-exec keeps the master out of the exec'd FENNIK, which then holds only the slave side.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  grantpt(master);
  unlockpt(master);
  // FENNIK is given the slave's device path through the FENNIK_COM2 environment variable; putenv
  // in the child uses this string's buffer, which lives until execl.
  std::string device = std::string("FENNIK_COM2=") + ptsname(master);
  auto start = clock_type::now();
  pid_t pid = fork();
  if (pid == 0) {
    // A new session detaches the child from this program's controlling terminal.
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    putenv(device.data());
    execl(fennik, fennik, job, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::size_t got = 0;
  bool done = false;
  while (!done) {
    pollfd p{master, POLLIN, 0};
    // Two seconds without output end the reading, whether or not the job is complete.
    if (poll(&p, 1, 2000) <= 0) break;
    std::size_t want = 4096;
    if (bytes_per_second > 0) {
      double elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
      // The bytes the rate still allows: after 1.5 s at 1900 bytes a second with 2500 read, 350
      // may be read now.
      double allowed = elapsed * bytes_per_second - static_cast<double>(got);
      if (allowed < 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      want = static_cast<std::size_t>(allowed) < want ? static_cast<std::size_t>(allowed) : want;
    }
    char buf[4096];
    ssize_t n = read(master, buf, want);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    // A job is taken as finished when the last byte of a read is 0x04.
    done = buf[n - 1] == '\x04';
  }
  int status = 0;
  rusage usage{};
  // Reaps the child and collects its resource usage, which gives the CPU seconds below.
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
  close(master);
  unlink(job);
  double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {seconds, cpu, got};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fennik_bench FENNIK_PATH\n");
    return 2;
  }
  // A 4 MiB job read as fast as the pseudo-terminal delivers it.
  result fast = run(argv[1], 4 << 20, 0);
  std::printf("pseudo-terminal, no rate limit: %zu bytes in %.2f s = %.0f KB/s, cpu %.2f s\n",
              fast.bytes, fast.seconds, static_cast<double>(fast.bytes) / fast.seconds / 1024,
              fast.cpu_seconds);
  // 19000 bytes at 1900 bytes a second take at least ten seconds.
  result slow = run(argv[1], 19000, 1900);
  std::printf(
      "printer at 1900 bytes/s: %zu bytes in %.2f s = %.0f bytes/s, cpu %.3f s = %.1f%% of a "
      "core\n",
      slow.bytes, slow.seconds, static_cast<double>(slow.bytes) / slow.seconds, slow.cpu_seconds,
      100 * slow.cpu_seconds / slow.seconds);
  return 0;
}
