/*
 * Runs the check command: it reads the options and the diagram or model arguments, loads the
 * project, runs every selected rule over it, writes the findings to standard output in the chosen
 * format, and turns the result into an exit status. The options only fill local flags and a
 * rule_selection through read_arguments callbacks. Loading starts after every argument has been
 * read. The name_meanings the rules share is built from the loaded project, because it needs to
 * know whether a dictionary was found.
 */
#include "tools/sakit/check_command.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "sa/project/name_meaning.h"
#include "sa/project/project.h"
#include "sa/text/encoding.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/check.h"
#include "tools/sakit/finding_formats.h"
#include "tools/sakit/load_report.h"
#include "tools/sakit/model_input.h"

namespace {

const char kUsage[] =
    "Usage: sakit check [--format text|json|sarif] [-i] [--disable RULE,...] [--enable RULE,...]\n"
    "                   [--follow-links] [DFD_number[*] ... | MODEL.sa]\n";

// What --help says after the usage, the rules listed from their table.
std::string help_text() {
  std::string text =
      "\n"
      "Checks the diagrams of the current directory (-1*, all of them, by default)\n"
      "and its data.dct by the rules of structured analysis: a child diagram\n"
      "balances its parent process through the dictionary, every diagram is\n"
      "connected as the method asks, and the project agrees with its dictionary.\n"
      "\n"
      "  --format FORMAT   text (FILE:LINE: SEVERITY: MESSAGE [RULE], the default),\n"
      "                    json, or sarif (SARIF 2.1.0)\n"
      "  -i                compare names without letter case\n"
      "  --disable RULES   leave out these rules (names separated by commas)\n"
      "  --enable RULES    take these rules too (those marked \"off\" below)\n"
      "  --follow-links    read project files that link outside the folder\n"
      "  --help            show this text\n"
      "\n"
      "Rules:\n";
  // One line per rule, in the table's order, so the help always matches check_rules.
  for (const rule_info& r : check_rules()) {
    // A line longer than the buffer is cut short by snprintf, not written past it.
    char line[256];
    // The name is padded to 23 columns and the level to 7 so the summaries line up. Rules that are
    // off by default carry "(off) ", which the --enable line points to.
    std::snprintf(line, sizeof line, "  %-23s %-7s %s%s\n", r.name,
                  r.level == severity::error ? "error" : "warning",
                  r.off_by_default ? "(off) " : "", r.summary);
    text += line;
  }
  return text +
         "\nExit status: 0 when no finding is an error, 1 when one is, 2 for a usage\n"
         "error or a file that cannot be read.\n";
}

}  // namespace

int run_check_command(int argc, const char* const* argv) {
  finding_format format = finding_format::text;
  bool ignore_case = false, follow_links = false;
  rule_selection rules;
  std::vector<std::string> diagrams;
  // Returns an empty string on success, otherwise the message read_arguments reports; an unknown
  // value leaves the format as it was.
  auto take_format = [&](const std::string& f) {
    if (f == "text")
      format = finding_format::text;
    else if (f == "json")
      format = finding_format::json;
    else if (f == "sarif")
      format = finding_format::sarif;
    else
      return "unknown format '" + printable(f, false) + "': text, json or sarif";
    return std::string();
  };
  // Gives back a parser bound to one of the two sets, so --disable and --enable share one
  // splitter.
  auto take_rules = [&](std::set<std::string>& into) {
    return [&into](const std::string& list) {
      // Uses <= so the piece after the last comma is taken too. For "black-hole,miracle" (18
      // chars) the comma is at 10, giving "black-hole"; then start is 11, no comma is found, so
      // the end is 18, giving "miracle"; start becomes 19 and the loop ends.
      for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string rule = list.substr(start, comma - start);
        if (!rule.empty() && find_rule(rule) == nullptr) {
          return "unknown rule '" + printable(rule, false) + "'";
        }
        // Empty pieces from ",," or a trailing comma are skipped, and a name given twice is stored
        // once.
        if (!rule.empty()) into.insert(rule);
        start = comma + 1;
      }
      return std::string();
    };
  };
  // Kept in a local because texts holds only its c_str pointer, which must stay valid while
  // read_arguments runs.
  std::string help = help_text();
  const command_texts texts{"check", kUsage, help.c_str(), "Try 'sakit check --help'.\n"};
  outcome arguments_read = read_arguments(argc, argv, texts,
                                          {{"-i", nullptr, sets(ignore_case)},
                                           {kFollowLinksOption, nullptr, sets(follow_links)},
                                           {"--format", "text, json or sarif", take_format},
                                           {"--disable", "rule names", take_rules(rules.disabled)},
                                           {"--enable", "rule names", take_rules(rules.enabled)}},
                                          [&](const std::string& argument) {
                                            // Positional arguments keep their order and go to the
                                            // loader as diagram numbers or a model path.
                                            diagrams.push_back(argument);
                                            return std::string();
                                          });
  // --help or a usage error ends the command here with the status read_arguments chose.
  if (stops(arguments_read)) return arguments_read.status;
  load_options options;
  options.ignore_case = ignore_case;
  options.follow_outside_links = follow_links;
  project p;
  if (outcome loaded = load_for_command(diagrams, options, false, p); stops(loaded))
    return loaded.status;
  // Without a dictionary, names are compared as they are written, as the tests show for balancing.
  name_meanings meanings(p.has_dictionary);
  std::vector<finding> findings = check_project(p, meanings, rules);
  write_findings(stdout, findings, format);
  // An output failure gives 2 even when findings were written. Unreadable files also give 2, ahead
  // of the findings' verdict. Warnings alone give 0.
  if (!finish_output(stdout, "standard output", false)) return 2;
  if (p.unreadable_files > 0) return 2;
  return count_findings(findings).errors > 0 ? 1 : 0;
}
