// Runs a command and prints its wall time in seconds and its peak resident
// memory in MB, as "seconds peak_mb", on standard error.
//
//   measure [-i INPUT] [-o OUTPUT] command args...
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "-i") == 0)
      input = argv[i + 1];
    else if (std::strcmp(argv[i], "-o") == 0)
      output = argv[i + 1];
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: measure [-i INPUT] [-o OUTPUT] command args...\n");
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(input, O_RDONLY);
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%.3f %.1f\n", seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
