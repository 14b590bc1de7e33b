/*
 * Writes output files so that each target keeps either its old or its new content: every file
 * first goes to a hidden temporary beside its target and is synced, then all are renamed over
 * their targets, and finally the folders are synced. A process-wide list of live temporaries lets
 * a stop-signal handler unlink them. Every change to that list happens with those signals blocked.
 * folder_lock uses flock on the target directory so that only one sakit run writes into a folder
 * at a time.
 */
#include "tools/sakit/file_output.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "sa/platform/disk_sync.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/output_file.h"
#include "sa/platform/stop_signals.h"
#include "sa/text/encoding.h"

namespace {

// The temporary files that exist now. The signal handler reads the list, so
// it is changed only with those signals blocked.
std::vector<std::string>* temporaries = nullptr;

// Blocks the stop signals for its lifetime and restores the previous mask on destruction, so
// nested scopes restore correctly.
class signals_blocked {
 public:
  signals_blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kStopSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~signals_blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

// Unlinks every listed temporary, restores the default action and raises the signal again, so the
// process ends the way that signal normally ends it.
extern "C" void remove_temporaries_and_stop(int sig) {
  if (temporaries) {
    for (const std::string& t : *temporaries) unlink(t.c_str());
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Removes only the first matching name; the caller has already unlinked the file itself.
void forget_temporary(const std::string& path) {
  signals_blocked blocked;
  for (auto i = temporaries->begin(); i != temporaries->end(); ++i) {
    if (*i == path) {
      temporaries->erase(i);
      return;
    }
  }
}

outcome cannot_write(const std::string& path, int error) {
  return stopped(
      2, "sakit: cannot write " + printable(path, false, 4096) + ": " + std::strerror(error));
}

// A device or pipe (-o /dev/stdout) is written in place: renaming over it
// would replace the device with a file.
bool is_special(const std::string& path) {
  return file_exists(path.c_str()) && !regular_file_exists(path.c_str());
}

outcome write_in_place(const planned_file& f) {
  FILE* out = std::fopen(f.path.c_str(), "w");
  if (out == nullptr) return cannot_write(f.path, errno);
  std::fwrite(f.text.data(), 1, f.text.size(), out);
  if (int error = output_failure(out); error != 0) {
    return stopped(2, write_error_text(printable(f.path, false, 4096).c_str(), error));
  }
  return {};
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // A short write continues from where it stopped, and a write interrupted by a signal is
    // retried.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A new temporary file beside `path` holding `text`: its name, or "" and
// why in `failed`.
std::string write_temporary(const planned_file& f, outcome& failed) {
  std::size_t slash = f.path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "" : f.path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? f.path : f.path.substr(slash + 1);
  // For example, "out/doc.pdf" gives "out/.doc.pdf.sakit-XXXXXX". Keeping it in the same folder
  // keeps the later rename within one filesystem.
  std::string temporary = folder + "." + name + ".sakit-XXXXXX";
  int fd;
  {
    // Creation and registration happen under one block, so a signal cannot arrive while the file
    // exists but is not yet listed.
    signals_blocked blocked;
    // mkostemp creates with O_CREAT|O_EXCL: it never opens an existing file
    // or follows a link.
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) temporaries->push_back(temporary);
  }
  if (fd < 0) {
    failed = cannot_write(f.path, errno);
    return "";
  }
  // umask can only be read by setting it, so it is set and put back. mkostemp makes the file
  // private, and fchmod then gives 0666 less the umask, as a plain create would: umask 022 gives
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  int error = 0;
  if (fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, f.text)) error = errno;
  // On the disk before the rename, so that a crash after it cannot leave an
  // empty file under the final name.
  if (error == 0 && !sync_to_disk(fd)) error = errno;
  // A close error is kept only when nothing failed earlier, so the first errno is the one
  // reported.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    failed = cannot_write(f.path, error);
    unlink(temporary.c_str());
    forget_temporary(temporary);
    return "";
  }
  return temporary;
}

}  // namespace

// Keeps the trailing slash: "a/b.pdf" gives "a/", and "b.pdf" gives ".".
std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

void remove_temporary_files_on_signals() {
  if (temporaries == nullptr) temporaries = new std::vector<std::string>();
  struct sigaction action = {};
  action.sa_handler = remove_temporaries_and_stop;
  sigemptyset(&action.sa_mask);
  // While the handler runs, the other stop signals are held off, so it cannot be entered twice.
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) {
    struct sigaction old;
    // A signal the caller's shell ignores (nohup) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

// Creates each prefix in turn: "a/b/c" gives "a", "a/b", then "a/b/c". A leading slash or "." and
// ".." pieces are skipped. EEXIST is accepted in case another process made the folder between the
// stat and the mkdir.
outcome make_directories(const std::string& directory) {
  std::string path;
  std::size_t start = 0;
  while (start <= directory.size()) {
    std::size_t slash = directory.find('/', start);
    if (slash == std::string::npos) slash = directory.size();
    path = directory.substr(0, slash);
    start = slash + 1;
    if (path.empty() || path == "." || path == "..") continue;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      // An existing non-directory on the path is reported as ENOTDIR.
      errno = ENOTDIR;
    } else if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
      continue;
    }
    return stopped(
        2, "sakit: cannot make " + printable(directory, false, 4096) + ": " + std::strerror(errno));
  }
  return {};
}

folder_lock::folder_lock(const std::string& directory, bool wait,
                         const std::function<void(const std::string&)>& notice) {
  std::string folder = directory.empty() ? "." : directory;
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // If the folder cannot be opened, the constructor returns without taking a lock.
  if (fd_ < 0) return;
  // A second at most in silence, then a word of why nothing happens.
  for (int tries = 0; tries < 20; ++tries) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Any error other than contention gives up without a lock and without a message.
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (!wait) {
      refused_ =
          stopped(2, "sakit: another sakit run is writing in " + printable(folder, false, 4096));
      return;
    }
    usleep(50 * 1000);
  }
  notice("sakit: waiting for another sakit run in " + printable(folder, false, 4096));
  // A blocking wait, retried only when a signal interrupts it.
  while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

folder_lock::~folder_lock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

outcome write_files(const std::vector<planned_file>& files, bool special_in_place) {
  if (temporaries == nullptr) temporaries = new std::vector<std::string>();
  for (const planned_file& f : files) {
    // A device is written in place only when it is the sole file, since it cannot take part in the
    // rename of a group.
    if (special_in_place && is_special(f.path)) {
      if (files.size() != 1) {
        return stopped(2, "sakit: " + printable(f.path, false, 4096) + " is no regular file");
      }
      return write_in_place(f);
    }
  }
  std::vector<std::string> written;
  // Unlinks the temporaries from index `from` onward. Those before it have already been renamed to
  // their final names.
  auto discard = [&](std::size_t from) {
    for (std::size_t i = from; i < written.size(); ++i) {
      unlink(written[i].c_str());
      forget_temporary(written[i]);
    }
  };
  // Every temporary is written before any rename, so a failed write leaves every target untouched.
  for (const planned_file& f : files) {
    outcome failed;
    std::string temporary = write_temporary(f, failed);
    if (temporary.empty()) {
      discard(0);
      return failed;
    }
    written.push_back(temporary);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::rename(written[i].c_str(), files[i].path.c_str()) != 0) {
      outcome failed = cannot_write(files[i].path, errno);
      // A rename that fails after earlier ones succeeded leaves those earlier targets already
      // replaced.
      discard(i);
      return failed;
    }
    forget_temporary(written[i]);
  }
  std::set<std::string> folders;
  for (const planned_file& f : files) {
    folders.insert(folder_of(f.path));
  }
  // Each folder is synced once so that the renames reach the disk; the set removes duplicate
  // folders.
  for (const std::string& folder : folders) sync_folder(folder);
  return {};
}
