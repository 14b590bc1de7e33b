// `sakit rename OLD NEW [MODEL.sa] [--merge] [--dry-run] [-i] [--no-wait]`.
#include "tools/sakit/rename_command.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "sa/dictionary/name_form.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/laid_out_files.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/rename_edits.h"

namespace {

const char kRenameUsage[] =
    "Usage: sakit rename OLD NEW [MODEL.sa] [--merge] [--dry-run] [-i] [--no-wait]\n";

enum class file_kind { model, diagram, minispec, dictionary };

// One project file read whole. `kind` picks which rename function edits it, and `utf8` picks the
// encoding the request is converted to.
struct project_file {
  std::string path;
  file_kind kind;
  std::string text;
  bool utf8 = false;  // the file's names are UTF-8 (else Latin-1)
};

// Matches a name whose last dot is followed by "MS" and exactly one more character, so "P1.MSX"
// passes but "P1.MS" and "P1.MSXY" do not. The test is case-sensitive, and names starting with a
// dot are skipped.
bool is_minispec_file(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.size() == dot + 4 && name.compare(dot, 3, ".MS") == 0 &&
         name[0] != '.';
}

// The files of the project: the model (given, or the one the folder's files
// were laid out from) with the dictionary, or the diagram files, minispecs
// and dictionary of the folder.
outcome gather_files(const std::string& model_argument, std::vector<project_file>& files) {
  outcome o;
  std::string model = model_argument;
  // With no model argument, the folder's source may still name a model; its note is kept as a line
  // of the outcome. When no model is found, `model` stays empty and the loose files are used.
  if (model.empty()) {
    folder_source source = source_of_folder();
    if (!source.note.empty()) o.say(source.note);
    model = source.model;
  }
  std::vector<std::pair<std::string, file_kind>> wanted;
  if (!model.empty()) {
    wanted.emplace_back(model, file_kind::model);
  } else {
    for (const std::string& f : diagram_files_here()) wanted.emplace_back(f, file_kind::diagram);
    for (const std::string& f : files_here(is_minispec_file)) {
      wanted.emplace_back(f, file_kind::minispec);
    }
  }
  // The dictionary is gathered in both cases, model or loose files.
  if (regular_file_exists("data.dct")) wanted.emplace_back("data.dct", file_kind::dictionary);
  for (const auto& [path, kind] : wanted) {
    std::optional<std::string> text = regular_file_text(path);
    if (!text)
      return o.then(stopped(2, "sakit rename: cannot read " + printable(path, false, 4096)));
    bool ascii = true;
    // With an all-ASCII file, `utf8` is false, so the request is converted to Latin-1 for it. A
    // new name outside Latin-1 is then refused even for such a file.
    for (char c : *text) ascii &= static_cast<unsigned char>(c) < 0x80;
    // The model is UTF-8 unless it is not valid UTF-8; the other files are
    // UTF-8 only when they hold UTF-8 beyond ASCII.
    bool utf8 = kind == file_kind::model ? is_valid_utf8(*text) : !ascii && is_valid_utf8(*text);
    files.push_back({path, kind, std::move(*text), utf8});
  }
  return o;
}

// Only the dictionary takes `drop_old_entry`; the other kinds ignore it.
renamed_text renamed(const project_file& f, const rename_request& r, bool drop_old_entry) {
  switch (f.kind) {
    case file_kind::model:
      return rename_in_model(f.text, r);
    case file_kind::diagram:
      return rename_in_diagram(f.text, r);
    case file_kind::minispec:
      return rename_in_minispec(f.text, r);
    case file_kind::dictionary:
      return rename_in_dictionary(f.text, r, drop_old_entry);
  }
  return {};
}

// The request in a file's encoding; none when a name cannot be written in
// Latin-1.
std::optional<rename_request> in_encoding(const rename_request& r, bool utf8) {
  if (utf8) return r;
  std::vector<std::size_t> outside;
  rename_request latin = r;
  // Both conversions share `outside`, so a character outside Latin-1 in either name makes the
  // whole request unusable for this file.
  latin.old_name = utf8_to_latin1(r.old_name, outside);
  latin.new_name = utf8_to_latin1(r.new_name, outside);
  if (!outside.empty()) return std::nullopt;
  return latin;
}

}  // namespace

namespace {

struct rename_options {
  std::vector<std::string> names;
  std::string model;
  // `wait` starts true and is cleared by the no-wait option; it is passed to the folder lock.
  bool merge = false, dry_run = false, wait = true, ignore_case = false;
};

const command_texts kRenameTexts{
    "rename", kRenameUsage,
    "\nRenames a data name throughout the project: the flows and stores of every\n"
    "diagram (of the model, or of the diagram files when there is none), whole-word\n"
    "mentions in the minispecs, and the dictionary's entry and every reference to\n"
    "it. Every other byte stays. It refuses when NEW is already a name in use\n"
    "(--merge makes the two one: the dictionary keeps NEW's entry), prints each\n"
    "line it changed, and writes each file safely; nothing is changed when any file\n"
    "cannot be written. --dry-run prints the change as a unified diff instead.\n"
    "-i compares names without letter case.\n"};

outcome read_rename_arguments(int argc, const char* const* argv, rename_options& o) {
  return read_arguments(argc, argv, kRenameTexts,
                        {{"--merge", nullptr, sets(o.merge)},
                         {"--dry-run", nullptr, sets(o.dry_run)},
                         {"-i", nullptr, sets(o.ignore_case)},
                         {kNoWaitOption, nullptr, sets(o.wait, false)}},
                        [&](const std::string& argument) {
                          // The first two free arguments are OLD and NEW. A third is taken as the
                          // model only if it looks like one and none is set yet; anything further
                          // is refused.
                          if (o.names.size() < 2) {
                            o.names.push_back(argument);
                          } else if (o.model.empty() && is_model_argument(argument)) {
                            o.model = argument;
                          } else {
                            return std::string("one rename at a time");
                          }
                          return std::string();
                        });
}

// Both names must be data names, and two different ones.
outcome check_names(const rename_request& request) {
  for (const std::string& n : {request.old_name, request.new_name}) {
    std::string form = dictionary_form(n);
    // Each name is judged by its dictionary form, but its UTF-8 validity is checked on the name as
    // given.
    if (form.empty() || is_composite_name(form) || is_keyword_name(form) ||
        form.find_first_of("\"\n\r") != std::string::npos || !is_valid_utf8(n)) {
      return stopped(2, "sakit rename: \"" + printable(n, false) +
                            "\" cannot be a data name (no quotes, line ends, {}[]|+() or "
                            "keyword)");
    }
  }
  // Names with equal dictionary forms count as the same name, even when their spellings differ.
  if (dictionary_form(request.old_name) == dictionary_form(request.new_name)) {
    return stopped(2, "sakit rename: the two names are the same");
  }
  return {};
}

// Every file can hold the new name, and the new name is not in use already
// (a flow, a store or an entry; a change of letter case alone is no other
// name) unless the two are merged. `new_defined`: the dictionary defines it.
outcome check_new_name(const std::vector<project_file>& files, const rename_request& request,
                       bool merge, bool& new_defined) {
  // For a change of letter case alone, the in-use search is skipped: with case ignored it would
  // find OLD itself and refuse.
  bool case_only = same_data_name(request.old_name, request.new_name, {"", "", true});
  std::string in_use;
  for (const project_file& f : files) {
    std::optional<rename_request> r = in_encoding(request, f.utf8);
    if (!r) {
      return stopped(2, "sakit rename: " + printable(f.path, false) +
                            " holds Latin-1 text, which cannot hold \"" +
                            printable(request.new_name, false) + "\"");
    }
    // Renaming NEW to itself leaves the text alone but counts NEW's occurrences. A count above 0
    // means NEW is in use, and only the first such file is named.
    rename_request same{r->new_name, r->new_name, r->ignore_case};
    if (!case_only && in_use.empty() && renamed(f, same, false).names > 0) in_use = f.path;
    // The dictionary file is gathered at most once, so this is the only assignment that can set
    // `new_defined`.
    if (f.kind == file_kind::dictionary) new_defined = dictionary_defines(f.text, r->new_name, *r);
  }
  // A conflict is a problem with the input, so it stops with status 1, while unusable names and
  // files stop with 2.
  if (!in_use.empty() && !merge) {
    return stopped(1, "sakit rename: \"" + printable(request.new_name, false) +
                          "\" is already a name in use (" + printable(in_use, false) +
                          "); --merge makes the two one");
  }
  return {};
}

// The files as the rename leaves them, the lines it changes and the diff.
struct rename_plan {
  std::vector<planned_file> files;
  std::string report, diff;
  int names_changed = 0, mentions_changed = 0;
};

rename_plan plan_rename(const std::vector<project_file>& files, const rename_request& request,
                        bool drop_old_entry) {
  rename_plan plan;
  for (const project_file& f : files) {
    // The dereference relies on `check_new_name` having already accepted every file's encoding, so
    // this function must only run after that check has passed.
    rename_request r = *in_encoding(request, f.utf8);
    renamed_text after = renamed(f, r, drop_old_entry);
    // Files the rename leaves untouched are kept out of the diff, the report and the writes.
    if (after.text == f.text) continue;
    plan.names_changed += after.names;
    plan.mentions_changed += after.mentions;
    std::vector<line_hunk> hunks = line_hunks(f.text, after.text);
    plan.diff += unified_diff(f.path, f.text, hunks);
    // Each changed line at its line, as it reads now; a line that is gone
    // as "(removed)".
    for (const line_hunk& h : hunks) {
      for (int k = 0; k < std::max<int>(h.old_count, static_cast<int>(h.new_lines.size())); ++k) {
        std::string shown = k < static_cast<int>(h.new_lines.size())
                                ? printable(h.new_lines[static_cast<std::size_t>(k)], !f.utf8, 200)
                                : std::string("(removed)");
        // `min` keeps lines that the new side adds after the old count on the line just past the
        // hunk's old lines, and `+ 1` turns the 0-based start into the file's line number.
        plan.report += f.path + ":" + std::to_string(h.old_start + std::min(k, h.old_count) + 1) +
                       ": " + shown + "\n";
      }
    }
    plan.files.push_back({f.path, std::move(after.text)});
  }
  return plan;
}

}  // namespace

int run_rename_command(int argc, const char* const* argv) {
  rename_options o;
  // The status is returned as it is, so --help ends with 0 here.
  if (outcome read = read_rename_arguments(argc, argv, o); stops(read)) return read.status;
  if (o.names.size() < 2) {
    stops(usage_error(kRenameTexts, "which name, and what is it to become?"));
    return 2;
  }
  rename_request request{o.names[0], o.names[1], o.ignore_case};
  if (stops(check_names(request))) return 2;

  std::vector<project_file> files;
  if (stops(gather_files(o.model, files))) return 2;
  // The list is empty only when there is no model, no diagram file, no minispec and no data.dct.
  if (files.empty()) {
    std::fprintf(diag_err(), "%s\n", kNoDiagramsHere);
    return 2;
  }
  bool new_defined = false;
  if (outcome free = check_new_name(files, request, o.merge, new_defined); stops(free))
    return free.status;

  // OLD's dictionary entry is dropped only when merging into a NEW the dictionary already defines,
  // so that NEW's entry is the one that stays.
  rename_plan plan = plan_rename(files, request, o.merge && new_defined);
  // `names_changed` counts only flows, stores and entries. A rename that would change only
  // minispec mentions changes nothing and ends with status 1.
  if (plan.names_changed == 0) {
    // A word of prose alone is no data name to rename.
    std::fprintf(diag_err(), "sakit rename: no flow, store or dictionary entry is named \"%s\"\n",
                 printable(request.old_name, false).c_str());
    return 1;
  }
  // A dry run prints the diff and returns before the folder lock is taken or any file is written.
  if (o.dry_run) {
    std::fputs(plan.diff.c_str(), stdout);
    return 0;
  }
  {
    // The block's scope releases the lock before the report is printed, and `tell` shows a note
    // while the lock is waited for.
    folder_lock lock(".", o.wait, tell);
    if (stops(lock.result())) return 2;
    if (stops(write_files(plan.files))) return 2;
  }
  std::fputs(plan.report.c_str(), stdout);
  std::printf("renamed \"%s\" to \"%s\": %d names and %d mentions in %zu files\n",
              printable(request.old_name, false).c_str(),
              printable(request.new_name, false).c_str(), plan.names_changed, plan.mentions_changed,
              plan.files.size());
  return 0;
}
