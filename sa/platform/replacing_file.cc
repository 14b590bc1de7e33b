/*
 * Replaces a file by writing a hidden temporary in the same folder and renaming it over the
 * target, so the target holds either its old contents or all of the new. open makes the temporary,
 * gives it the target's mode or the default mode from the umask, and records its path for the
 * stop-signal handler. commit flushes, syncs, closes, renames and syncs the folder. abandon, which
 * the destructor also calls, closes and deletes the temporary. Both clear the recorded path and
 * restore the signal actions that open saved.
 */
#include "sa/platform/replacing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "sa/platform/disk_sync.h"
#include "sa/platform/output_file.h"
#include "sa/platform/stop_signals.h"

namespace {

// The one temporary a program has open, for the signal handler (which may
// only read plain memory).
char pending_temporary[PATH_MAX];
// One saved action for each stop signal, in the order of kStopSignals, so that
// restore_stop_signals can put each one back.
struct sigaction saved_actions[sizeof kStopSignals / sizeof kStopSignals[0]];

// Removes the temporary, then raises the signal again with its default action, so the process
// still ends as the signal demands.
extern "C" void remove_pending_and_stop(int sig) {
  if (pending_temporary[0]) unlink(pending_temporary);
  signal(sig, SIG_DFL);
  raise(sig);
}

// Every signal is blocked while the path is copied, so the handler never sees half a path. Longer
// paths are cut at PATH_MAX - 1 characters.
void set_pending(const std::string& path) {
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &saved);
  std::size_t n = path.size() < PATH_MAX - 1 ? path.size() : PATH_MAX - 1;
  std::memcpy(pending_temporary, path.data(), n);
  pending_temporary[n] = '\0';
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = remove_pending_and_stop;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
    // The current action is saved before it is replaced, so it can be restored later.
    sigaction(kStopSignals[i], nullptr, &saved_actions[i]);
    // A signal the caller ignores (nohup) stays ignored.
    if (saved_actions[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
}

void restore_stop_signals() {
  for (std::size_t i = 0; i < sizeof kStopSignals / sizeof kStopSignals[0]; ++i) {
    sigaction(kStopSignals[i], &saved_actions[i], nullptr);
  }
}

}  // namespace

replacing_file::~replacing_file() { abandon(); }

FILE* replacing_file::open(const std::string& target) {
  target_ = target;
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  // An existing target that is not a regular file is written in place, since a rename would put a
  // regular file where it was.
  if (exists && !S_ISREG(st.st_mode)) {
    out_ = std::fopen(target.c_str(), "w");
    return out_;
  }
  std::size_t slash = target.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // For example, "out/a.DFD" gives "out/.a.DFD.tmp-XXXXXX". The temporary stays in the target's
  // folder, so the rename does not cross file systems.
  std::string temporary = folder + "." + name + ".tmp-XXXXXX";
  catch_stop_signals();
  // Blocked while the file is made and noted, so a stop cannot fall between.
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &saved);
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  // errno is kept here because the sigprocmask call that follows may change it.
  int error = errno;
  if (fd >= 0) set_pending(temporary);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (fd < 0) {
    restore_stop_signals();
    errno = error;
    return nullptr;
  }
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and then put back. With a mask of
    // 022 the mode becomes 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The temporary from mkostemp is readable only by its owner, so the intended mode is set here
  // explicitly.
  fchmod(fd, mode);
  out_ = fdopen(fd, "w");
  if (out_ == nullptr) {
    error = errno;
    close(fd);
    unlink(temporary.c_str());
    set_pending("");
    restore_stop_signals();
    errno = error;
    return nullptr;
  }
  temporary_ = temporary;
  return out_;
}

bool replacing_file::commit(const char* shown_name) {
  if (out_ == nullptr) return false;
  FILE* out = out_;
  out_ = nullptr;
  // A file written in place only needs finishing.
  if (temporary_.empty()) return finish_output(out, shown_name);
  bool ok = flush_output(out);
  // When the sync fails, the stream is closed without finish_output, so only one error message is
  // printed.
  if (ok && !sync_to_disk(fileno(out))) {
    report_write_error(shown_name, errno);
    std::fclose(out);
    ok = false;
  } else {
    // This runs even when the flush failed, so the reason kept by flush_output is reported and the
    // stream is closed.
    ok = finish_output(out, shown_name) && ok;
  }
  if (ok && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    report_write_error(shown_name, errno);
    ok = false;
  }
  // On any failure the temporary is deleted and the target is left as it was.
  if (!ok) unlink(temporary_.c_str());
  if (ok) {
    std::size_t slash = target_.find_last_of('/');
    // Syncing the folder makes the rename itself durable.
    sync_folder(slash == std::string::npos ? "." : target_.substr(0, slash + 1));
  }
  set_pending("");
  restore_stop_signals();
  temporary_.clear();
  return ok;
}

void replacing_file::abandon() {
  if (out_) std::fclose(out_);
  out_ = nullptr;
  // A file written in place has no temporary to delete.
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  set_pending("");
  restore_stop_signals();
  temporary_.clear();
}
