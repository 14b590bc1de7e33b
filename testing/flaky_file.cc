/*
 * Mounts the flaky_fs FUSE server as a child process over a new directory and waits until its file
 * can be seen; the destructor unmounts it and then reaps the child or kills it.
 */
#include "testing/flaky_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/eventually.h"
#include "testing/run_program.h"

flaky_file::flaky_file(const std::string& directory, const std::string& text, std::size_t good)
    : mount_point_(directory + "/flaky"), path_(mount_point_ + "/file") {
  std::string source = directory + "/flaky.source";
  write_file(source, text);
  std::filesystem::create_directory(mount_point_);
  pid_ = fork();
  if (pid_ == 0) {
    // "-f" keeps flaky_fs in the foreground, so pid_ stays the server's own pid for waitpid and
    // kill.
    exec_in_child(bin_dir() + "/flaky_fs", {source, std::to_string(good), mount_point_, "-f"}, "/",
                  {});
  }
  bool gave_up = false;
  served_ = eventually(
                [&] {
                  struct stat st;
                  if (stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
                  // A child that has already exited could not mount; stopping here avoids waiting
                  // out the whole 10 seconds.
                  gave_up = waitpid(pid_, nullptr, WNOHANG) == pid_;  // it could not mount
                  return gave_up;
                },
                std::chrono::seconds(10)) &&
            !gave_up;
  // The child has been reaped already, so -1 makes the destructor skip both the unmount and the
  // kill.
  if (gave_up) pid_ = -1;
}

flaky_file::~flaky_file() {
  if (pid_ < 0) return;
  // The lazy unmount (-z) detaches even while the file is open; a server that has not exited after
  // eventually's 5 seconds is killed and reaped.
  run_command("fusermount3", {"-u", "-z", mount_point_}, "/");
  if (!eventually([&] { return waitpid(pid_, nullptr, WNOHANG) != 0; })) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}
