/*
 * Typesets the analysis document to PDF by cutting its drawn pages into parts, writing each part's
 * PostScript into a temporary folder, and running up to eight Ghostscript pdfwrite processes at
 * once. The part PDFs then go to assemble_pdf. part_starts fixes the cuts from the document alone.
 * typeset_pdf keeps a queue of running children, waiting on the oldest first, and starts no new
 * part after the first failure, though it still reaps the running ones. The part files and the
 * folder are unlinked before returning, whatever the outcome.
 */
#include "tools/sakit/typesetting.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>

#include "tools/sakit/pdf_assembly.h"

// The children's environment is built from this one, with SOURCE_DATE_EPOCH replaced.
extern char** environ;

namespace {

// The drawn pages cut into parts that Ghostscript runs typeset side by
// side. The cuts depend on the document alone, never on the machine, so the
// same document gives the same bytes everywhere. Each part starts at a page
// of the document; the last ends with it.
std::vector<std::size_t> part_starts(const analysis_pages& document,
                                     std::size_t drawn_pages_per_part) {
  // Example with five pages drawn, text, drawn, text, drawn and two drawn pages a part: the
  // counter is 0 at page 0 and 2 at page 4, so starts is {0, 4}. Text pages go with the drawn page
  // before them. With no drawn page starts is empty. drawn_pages_per_part must not be zero, since
  // it is a modulus.
  std::vector<std::size_t> starts;
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    if (document.pages[i].postscript.empty()) continue;
    if (drawn++ % drawn_pages_per_part == 0) starts.push_back(i);
  }
  return starts;
}

bool write_text_file(const std::string& path, const std::string& text) {
  // errno is cleared so the caller can tell a set errno from none; it falls back to EIO when errno
  // stays 0.
  errno = 0;
  FILE* out = std::fopen(path.c_str(), "wb");
  bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose flushes the buffered bytes, so its failure counts as a failed write too.
  if (out) written = std::fclose(out) == 0 && written;
  return written;
}

// Starts Ghostscript's pdfwrite on one part; its process, or -1.
pid_t start_typesetting(const std::string& ps, const std::string& pdf,
                        const std::vector<std::string>& environment) {
  std::vector<std::string> args = {"gs",
                                   "-q",
                                   "-dSAFER",
                                   "-dBATCH",
                                   "-dNOPAUSE",
                                   "-sDEVICE=pdfwrite",
                                   "-sPAPERSIZE=letter",
                                   "-sOutputFile=" + pdf,
                                   ps};
  // argv points into the strings of args, so args must live until the spawn returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t child;
  // posix_spawnp looks up gs on PATH; a nonzero result means no child was started.
  if (posix_spawnp(&child, "gs", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return child;
}

}  // namespace

outcome typeset_pdf(const analysis_pages& document, std::optional<long long> dated,
                    std::string& pdf_bytes, std::size_t drawn_pages_per_part) {
  // mkdtemp replaces the XXXXXX in this array in place, so folder then holds the real path.
  char folder[] = "/tmp/sakit-doc-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    return stopped(
        2, std::string("sakit doc: cannot make a temporary folder: ") + std::strerror(errno));
  }
  // The dates inside each part are fixed, so a part's bytes are too.
  std::vector<std::string> environment = {"SOURCE_DATE_EPOCH=" + std::to_string(dated.value_or(0))};
  for (char** e = environ; *e; ++e) {
    // Any inherited SOURCE_DATE_EPOCH is dropped so the children see only the value set above.
    if (std::string(*e).rfind("SOURCE_DATE_EPOCH=", 0) != 0) environment.emplace_back(*e);
  }
  std::vector<std::size_t> starts =
      part_starts(document, std::max<std::size_t>(1, drawn_pages_per_part));
  std::vector<std::string> ps_files, pdf_files;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    ps_files.push_back(std::string(folder) + "/part" + std::to_string(i) + ".ps");
    pdf_files.push_back(std::string(folder) + "/part" + std::to_string(i) + ".pdf");
  }
  // hardware_concurrency may report 0, which gives 1; 16 processors give 8.
  std::size_t at_once = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // The parts running, oldest first: each is waited for by its own
  // process, never any child the program may have.
  std::deque<std::pair<pid_t, std::size_t>> running;
  std::size_t next = 0;
  outcome result;
  bool failed = false;
  // The loop goes on while parts remain and nothing failed, or while children still run, so every
  // started child is reaped before the files are removed.
  while ((next < starts.size() && !failed) || !running.empty()) {
    if (next < starts.size() && !failed && running.size() < at_once) {
      // With starts {0, 4} and 8 pages, part 0 covers pages 0 to 4 and part 1 covers 4 to 8.
      std::size_t end = next + 1 < starts.size() ? starts[next + 1] : document.pages.size();
      if (!write_text_file(ps_files[next], document.postscript(starts[next], end))) {
        result = stopped(2, "sakit doc: cannot write " + ps_files[next] + ": " +
                                std::strerror(errno ? errno : EIO));
        failed = true;
        continue;
      }
      pid_t child = start_typesetting(ps_files[next], pdf_files[next], environment);
      if (child < 0) {
        result = stopped(2, "sakit doc: cannot run gs (Ghostscript): is it installed?");
        failed = true;
        continue;
      }
      running.emplace_back(child, next++);
      continue;
    }
    // The oldest part is waited for even if a later one ended first.
    auto [child, part] = running.front();
    running.pop_front();
    int status = 0;
    pid_t done;
    do done = waitpid(child, &status, 0);
    while (done < 0 && errno == EINTR);
    unlink(ps_files[part].c_str());
    // Only the first failure's message is kept.
    if (!failed && (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
      result = stopped(2, "sakit doc: gs (Ghostscript) could not make the PDF");
      failed = true;
    }
  }
  if (!failed) result = assemble_pdf(pdf_files, document, dated, pdf_bytes);
  // Every part's names are unlinked, even those never written; failures of unlink are ignored, and
  // rmdir succeeds only once the folder is empty.
  for (std::size_t i = 0; i < starts.size(); ++i) {
    unlink(ps_files[i].c_str());
    unlink(pdf_files[i].c_str());
  }
  rmdir(folder);
  return result;
}
