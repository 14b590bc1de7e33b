/*
 * Starts a flaky_fs child that serves the text copied into flaky.source as a regular file under
 * the FUSE mount point, passing it the good count, and tears the mount down when the object goes.
 * The constructor polls for up to ten seconds until the file appears (served_) or the child exits.
 * The destructor unmounts lazily and reaps the child, killing it after five seconds.
 */
#include "tests/flaky_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/run_program.h"

flaky_file::flaky_file(const std::string& directory, const std::string& text, std::size_t good)
    : mount_point_(directory + "/flaky"), path_(mount_point_ + "/file") {
  std::string source = directory + "/flaky.source";
  write_file(source, text);
  std::filesystem::create_directory(mount_point_);
  pid_ = fork();
  if (pid_ == 0) {
    exec_in_child(bin_dir() + "/flaky_fs",
                  {source, std::to_string(good), mount_point_, "-f"}, "/",
                  {});
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    struct stat st;
    if (stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      served_ = true;
      return;
    }
    // Reaping an early exit and setting pid_ to -1 makes the destructor skip the unmount and the
    // wait; if the deadline passes instead, pid_ keeps the child so the destructor still cleans it
    // up.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not mount
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

flaky_file::~flaky_file() {
  if (pid_ < 0) return;
  run_command("fusermount3", {"-u", "-z", mount_point_}, "/");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}
