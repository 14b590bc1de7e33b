/*
 * Forks and runs programs with their standard streams on pipes. run_command writes the input and
 * drains both outputs in a single poll loop until the outputs close or a time limit kills the
 * process group. spawned_program starts a program in the background with standard input on
 * /dev/null, and its finish() drains the output later. Both use take_output to read and
 * exit_status_of to reap, and both rely on exec_in_child for the child's side.
 */
#include "testing/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable that is set wins over the build's default path.
  return v ? v : fallback;
}

// Reads what is ready on the program's standard output (fds[0]) and error
// (fds[1]) after a poll; a stream at its end is closed and counted off.
void take_output(pollfd* fds, int& open_outputs, program_run& run) {
  char buf[65536];
  for (int i = 0; i < 2; ++i) {
    // POLLHUP is included so that a pipe whose writer has gone is still read; the read then
    // returns 0 and the stream is closed.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = read(fds[i].fd, buf, sizeof buf);
    // An error counts as end of stream, so the loop cannot spin on a broken pipe.
    if (n <= 0) {
      close(fds[i].fd);
      fds[i].fd = -1;
      --open_outputs;
    } else {
      (i == 0 ? run.out : run.err).append(buf, static_cast<std::size_t>(n));
    }
  }
}

// Waits for the program; its exit status, or 128 plus the signal that ended it.
int exit_status_of(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string source_dir() { return env_or("SAKIT_SOURCE", SAKIT_DEFAULT_SOURCE); }

void exec_in_child(const std::string& path, const std::vector<std::string>& args,
                   const std::string& directory, const std::vector<std::string>& environment) {
  // Only the child runs this: 126 means the directory could not be entered, and 127 means execvp
  // failed, since it returns only on failure.
  if (chdir(directory.c_str()) != 0) _exit(126);
  // A program starts as a user's shell starts it: the harness ignores
  // SIGPIPE for its own writes, which the program must not inherit.
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // putenv keeps pointers into these strings, which still exist at execvp because the process
  // image is replaced there or ends with _exit.
  for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
  execvp(path.c_str(), argv.data());
  _exit(127);
}

std::string bin_dir() { return env_or("SAKIT_BIN", SAKIT_DEFAULT_BIN); }

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input) {
  return run_command(bin_dir() + "/" + program, args, directory, input);
}

bool ghostscript_accepts(const std::string& file, std::string* messages) {
  program_run gs =
      run_command("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", file}, ".");
  if (messages) *messages = gs.out + gs.err;
  // A zero status alone is not enough: any "Error" in either output also counts as rejection.
  return gs.status == 0 && gs.out.find("Error") == std::string::npos &&
         gs.err.find("Error") == std::string::npos;
}

program_run run_command(const std::string& path, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input,
                        const std::vector<std::string>& environment) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the programs must not wait for keys
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child closes every pipe end once they are duplicated, so no stray write end keeps the
    // parent's reads from seeing end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    exec_in_child(path, args, directory, environment);
  }
  close(in[0]);
  // Without closing these write ends in the parent, the output pipes would never reach end of file
  // and the loop would run until the deadline.
  close(out[1]);
  close(err[1]);
  // Writing input to a program that has already exited then fails with EPIPE instead of killing
  // the test process.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  // With no input, standard input is closed at once so the program reads end of file; fds[2] is
  // then -1 and poll ignores it.
  if (input.empty()) close(in[1]);
  program_run run;
  pollfd fds[3] = {
      {out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {input.empty() ? -1 : in[1], POLLOUT, 0}};
  int open_outputs = 2;
  // A program that hangs must fail its test, not hang the suite.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeLimitSeconds);
  // The loop ends when both outputs reach end of file, not when the process exits; a descendant
  // holding a pipe open keeps it going until the deadline.
  while (open_outputs > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(-pid, SIGKILL);  // the program and anything it started: setsid made it a group
      kill(pid, SIGKILL);
      run.timed_out = true;
      break;
    }
    // A failing poll leaves the loop; the open descriptors are closed below, and waitpid then
    // blocks until the program ends.
    if (poll(fds, 3, static_cast<int>(left.count())) < 0) break;
    take_output(fds, open_outputs, run);
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // Input is written as far as the pipe accepts, between reads of the output, so a program
      // that writes a lot before reading all its input cannot block both sides.
      ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // An error or the last byte closes standard input, which is the program's end of input.
      if (n <= 0 || written == input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  if (fds[2].fd >= 0) close(fds[2].fd);
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd >= 0) close(fds[i].fd);
  }
  // Waits after the pipes are closed; after a timeout this reaps the killed program.
  run.status = exit_status_of(pid);
  if (run.timed_out) {
    run.err += "\n[killed by the test: still running after " +
               std::to_string(kRunTimeLimitSeconds) + " s]\n";
  }
  return run;
}

spawned_program::spawned_program(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& directory,
                                 const std::vector<std::string>& environment,
                                 const std::string& terminal) {
  int out[2], err[2];
  if (pipe(out) || pipe(err)) return;
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    // A session leader's first terminal opened becomes its controlling one.
    if (!terminal.empty()) close(open(terminal.c_str(), O_RDWR));
    // A background program that reads its standard input sees end of file at once.
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1], null_in}) close(fd);
    exec_in_child(path, args, directory, environment);
  }
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

spawned_program::~spawned_program() {
  // A program still running gets one second to end before it is killed.
  if (pid_ > 0) finish(1);
}

void spawned_program::signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

program_run spawned_program::finish(int seconds) {
  program_run run;
  if (pid_ <= 0) return run;
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  int open_outputs = 2;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (open_outputs > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // After the deadline, SIGKILL is sent and the deadline moves 5 seconds on, so the kill
      // repeats every 5 seconds until both outputs close.
      kill(pid_, SIGKILL);
      deadline += std::chrono::seconds(5);
    }
    // The 100 ms poll limit bounds how late the deadline check can come.
    if (poll(fds, 2, 100) <= 0) continue;
    take_output(fds, open_outputs, run);
  }
  run.status = exit_status_of(pid_);
  // From here on, signal, finish and the destructor do nothing.
  pid_ = -1;
  return run;
}
