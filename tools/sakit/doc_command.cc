#include "tools/sakit/doc_command.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "sa/platform/streams.h"
#include "sa/project/name_meaning.h"
#include "sa/text/encoding.h"
#include "tools/sakit/analysis_document.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/check.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/site_pages.h"
#include "tools/tolvex/ps_document.h"

extern char** environ;

namespace {

const char kDocUsage[] =
    "Usage: sakit doc [MODEL.sa | DFD_number[*] ...] [-o FILE.pdf] [--title TEXT] [-i]\n"
    "                 [--no-wait] [--follow-links]\n";

// The moment the document is dated: SOURCE_DATE_EPOCH when it is set (the
// convention of reproducible builds), otherwise the newest of the project's
// files, so the same files give the same document.
long long document_time(const project& p) {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    long long t = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && t >= 0) return t;
  }
  long long newest = 0;
  std::vector<std::string> files{"data.dct"};
  for (const project_diagram& d : p.diagrams) files.push_back(d.file);
  for (const project_minispec& ms : p.minispecs) files.push_back(ms.file);
  for (const std::string& f : files) {
    struct stat st;
    if (stat(f.c_str(), &st) == 0 && st.st_mtime > newest) newest = st.st_mtime;
  }
  return newest;
}

std::string date_text(long long t) {
  std::time_t when = static_cast<std::time_t>(t);
  std::tm utc{};
  gmtime_r(&when, &utc);
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  return std::to_string(utc.tm_mday) + " " + months[utc.tm_mon % 12] + " " +
         std::to_string(utc.tm_year + 1900);
}

// Ghostscript's pdfwrite over the PostScript, in a private folder: the
// PDF's bytes in `pdf_bytes`, or why not.
outcome pdf_of(const std::string& postscript, long long time, std::string& pdf_bytes) {
  char folder[] = "/tmp/sakit-doc-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    return stopped(
        2, std::string("sakit doc: cannot make a temporary folder: ") + std::strerror(errno));
  }
  std::string ps = std::string(folder) + "/document.ps",
              pdf = std::string(folder) + "/document.pdf";
  outcome result;
  errno = 0;
  FILE* out = std::fopen(ps.c_str(), "wb");
  bool written =
      out && std::fwrite(postscript.data(), 1, postscript.size(), out) == postscript.size();
  if (out) written = std::fclose(out) == 0 && written;
  if (!written) {
    result =
        stopped(2, "sakit doc: cannot write " + ps + ": " + std::strerror(errno ? errno : EIO));
  } else {
    std::string output = "-sOutputFile=" + pdf;
    std::vector<std::string> args = {
        "gs",   "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sPAPERSIZE=letter",
        output, ps};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The dates inside the PDF are the document's own, not the clock's.
    std::vector<std::string> env = {"SOURCE_DATE_EPOCH=" + std::to_string(time)};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("SOURCE_DATE_EPOCH=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t child;
    int status = 0;
    std::optional<std::string> made;
    if (posix_spawnp(&child, "gs", nullptr, nullptr, argv.data(), envp.data()) != 0) {
      result = stopped(2, "sakit doc: cannot run gs (Ghostscript): is it installed?");
    } else if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
               !(made = regular_file_text(pdf))) {
      result = stopped(2, "sakit doc: gs (Ghostscript) could not make the PDF");
    } else {
      pdf_bytes = std::move(*made);
      result = {};
    }
  }
  unlink(ps.c_str());
  unlink(pdf.c_str());
  rmdir(folder);
  return result;
}

// pdfwrite's file identifier depends on the clock: made from the file's
// bytes instead (same length, so no offset moves), the same input gives the
// same bytes.
void settle_identifier(std::string& pdf) {
  std::size_t at = pdf.rfind("/ID [<");
  if (at == std::string::npos) return;
  std::size_t first = at + 6, close = pdf.find('>', first);
  if (close == std::string::npos || pdf.compare(close, 2, "><") != 0) return;
  std::size_t length = close - first, second = close + 2;
  if (pdf.size() < second + length || pdf[second + length] != '>') return;
  std::string without = pdf.substr(0, at) + pdf.substr(second + length + 1);
  std::uint64_t h1 = text_hash(without), h2 = text_hash(without + "sakit");
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llX%016llX", static_cast<unsigned long long>(h1),
                static_cast<unsigned long long>(h2));
  std::string id(hex);
  id.resize(length, '0');
  pdf.replace(first, length, id);
  pdf.replace(second, length, id);
}

}  // namespace

int run_doc_command(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  std::string output = "analysis.pdf", title;
  load_options options;
  bool wait = true;
  const command_texts texts{
      "doc", kDocUsage,
      "\nWrites the analysis document as one PDF (analysis.pdf unless -o): a title\n"
      "page and contents, the diagrams in leveled order as TOLVEX draws them, each\n"
      "followed by the minispecs of its processes, the data dictionary as BRANNOX\n"
      "lays it out, and the findings of sakit check; with an outline and links.\n"
      "Ghostscript (gs) makes the PDF. The same files give the same bytes; the\n"
      "date is SOURCE_DATE_EPOCH's when set, else that of the newest file.\n"};
  outcome arguments_read =
      read_arguments(argc, argv, texts,
                     {{"-o", "a value", sets(output)},
                      {"--title", "a value", sets(title)},
                      {"-i", nullptr, sets(options.ignore_case)},
                      {kNoWaitOption, nullptr, sets(wait, false)},
                      {kFollowLinksOption, nullptr, sets(options.follow_outside_links)}},
                     [&](const std::string& argument) {
                       arguments.push_back(argument);
                       return std::string();
                     });
  if (stops(arguments_read)) return arguments_read.status;
  project p;
  if (outcome loaded = load_for_command(arguments, options, true, p); stops(loaded))
    return loaded.status;
  name_meanings meanings(p.has_dictionary);
  std::vector<finding> findings = check_project(p, meanings);

  document_settings settings;
  settings.title = title.empty() ? project_title(p) : title;
  long long time = document_time(p);
  settings.date = date_text(time);
  std::string prologue_path = installed_prologue("tolvex.ps");
  std::optional<std::string> prologue =
      prologue_path.empty() ? std::nullopt : regular_file_text(prologue_path);
  if (!prologue) {
    std::fprintf(diag_err(), "sakit doc: cannot find TOLVEX's prologue (tolvex.ps)\n");
    return 2;
  }
  settings.prologue = *prologue;
  std::string pdf;
  if (stops(pdf_of(analysis_document(p, findings, settings), time, pdf))) return 2;
  settle_identifier(pdf);
  folder_lock lock(folder_of(output), wait, tell);
  if (stops(lock.result())) return 2;
  return stops(write_files({{output, std::move(pdf)}})) ? 2 : 0;
}
