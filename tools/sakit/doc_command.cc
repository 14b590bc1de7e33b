/*
 * Runs the doc command: it reads the options, loads and checks the project, turns the project and
 * its findings into analysis pages, typesets those into a PDF, and writes the file while holding a
 * folder lock. document_of does the loading and page building, and it calls free_chains only after
 * analysis_document has built the pages. The title page's date comes from SOURCE_DATE_EPOCH or the
 * newest project file's modification time, so unchanged inputs give an unchanged document.
 */
#include "tools/sakit/doc_command.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/project/name_meaning.h"
#include "tools/sakit/analysis_document.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/check.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/site_pages.h"
#include "tools/sakit/typesetting.h"
#include "tools/tolvex/ps_document.h"

namespace {

const char kDocUsage[] =
    "Usage: sakit doc [MODEL.sa | DFD_number[*] ...] [-o FILE.pdf] [--title TEXT] [-i]\n"
    "                 [--no-wait] [--follow-links]\n";

// The moment the user asked the document to be dated: SOURCE_DATE_EPOCH,
// the convention of reproducible builds.
std::optional<long long> asked_time() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // An unset or empty variable means no asked moment.
  if (epoch == nullptr || *epoch == '\0') return std::nullopt;
  char* end = nullptr;
  long long t = std::strtoll(epoch, &end, 10);
  // The whole value must be a non-negative decimal number: "42" is taken, while "42x" or "-5" is
  // ignored rather than reported.
  if (*end != '\0' || t < 0) return std::nullopt;
  return t;
}

// The date the title page shows: the asked moment, otherwise that of the
// newest of the project's files, so the same files give the same document.
long long document_time(const project& p) {
  if (std::optional<long long> asked = asked_time()) return *asked;
  long long newest = 0;
  // data.dct is listed even when the project has none; a file that stat cannot read adds nothing.
  std::vector<std::string> files{"data.dct"};
  for (const project_diagram& d : p.diagrams) files.push_back(d.file);
  for (const project_minispec& ms : p.minispecs) files.push_back(ms.file);
  for (const std::string& f : files) {
    struct stat st;
    if (stat(f.c_str(), &st) == 0 && st.st_mtime > newest) newest = st.st_mtime;
  }
  // When no file can be read, the result is 0.
  return newest;
}

std::string date_text(long long t) {
  std::time_t when = static_cast<std::time_t>(t);
  std::tm utc{};
  // UTC, so the date does not depend on the local time zone.
  gmtime_r(&when, &utc);
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  // The % 12 keeps the month index inside the table; the text reads day, month name, year.
  return std::to_string(utc.tm_mday) + " " + months[utc.tm_mon % 12] + " " +
         std::to_string(utc.tm_year + 1900);
}

// The project loaded, checked and made into the document's pages. The
// project and its dictionary are let go before the pages are typeset.
outcome document_of(const std::vector<std::string>& arguments, const load_options& options,
                    const std::string& title, analysis_pages& document) {
  // The prologue is looked for before anything is loaded, so a missing installation fails with
  // status 2 before the project is read.
  std::string prologue_path = installed_prologue("tolvex.ps");
  std::optional<std::string> prologue =
      prologue_path.empty() ? std::nullopt : regular_file_text(prologue_path);
  if (!prologue) return stopped(2, "sakit doc: cannot find TOLVEX's prologue (tolvex.ps)");
  project p;
  outcome loaded = load_for_command(arguments, options, true, p);
  // A load that cannot go on is handed back unchanged for the caller to turn into a status.
  if (!loaded.goes_on()) return loaded;
  name_meanings meanings(p.has_dictionary);
  std::vector<finding> findings = check_project(p, meanings);
  document_settings settings;
  // An empty --title falls back to the project's own title.
  settings.title = title.empty() ? project_title(p) : title;
  settings.date = date_text(document_time(p));
  settings.prologue = std::move(*prologue);
  document = analysis_document(p, findings, settings);
  // The pages are built from the project and its dictionary, so releasing the dictionary's storage
  // must come after analysis_document.
  free_chains();
  return loaded;
}

}  // namespace

int run_doc_command(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Without -o the PDF is analysis.pdf in the current folder.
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
  analysis_pages document;
  if (outcome made = document_of(arguments, options, title, document); stops(made))
    return made.status;
  std::string pdf;
  // The same asked moment goes to typesetting as well.
  if (stops(typeset_pdf(document, asked_time(), pdf))) return 2;
  // The lock is taken only once the PDF is in memory, so slow typesetting never holds it. It lives
  // until return, covering write_files. Without --no-wait it waits, and tell announces the wait.
  folder_lock lock(folder_of(output), wait, tell);
  if (stops(lock.result())) return 2;
  return stops(write_files({{output, std::move(pdf)}})) ? 2 : 0;
}
