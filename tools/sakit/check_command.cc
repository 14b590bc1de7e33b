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

void print_help() {
  std::fputs(kUsage, stdout);
  std::fputs(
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
      "Rules:\n",
      stdout);
  for (const rule_info& r : check_rules()) {
    std::printf("  %-23s %-7s %s%s\n", r.name, r.level == severity::error ? "error" : "warning",
                r.off_by_default ? "(off) " : "", r.summary);
  }
  std::fputs(
      "\nExit status: 0 when no finding is an error, 1 when one is, 2 for a usage\n"
      "error or a file that cannot be read.\n",
      stdout);
}

int usage_error(const std::string& why) {
  std::fprintf(diag_err(), "sakit check: %s\n%sTry 'sakit check --help'.\n", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int run_check_command(int argc, const char* const* argv) {
  finding_format format = finding_format::text;
  bool ignore_case = false, follow_links = false;
  rule_selection rules;
  std::vector<std::string> diagrams;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* option) -> const char* {
      std::size_t n = std::strlen(option);
      if (arg.size() > n && arg.compare(0, n, option) == 0 && arg[n] == '=') return argv[i] + n + 1;
      if (arg == option && i + 1 < argc) return argv[++i];
      return nullptr;
    };
    if (arg == "--help") {
      print_help();
      return 0;
    } else if (arg == "-i") {
      ignore_case = true;
    } else if (arg == kFollowLinksOption) {
      follow_links = true;
    } else if (arg.rfind("--format", 0) == 0) {
      const char* v = value("--format");
      if (v == nullptr) return usage_error("--format needs text, json or sarif");
      std::string f = v;
      if (f == "text")
        format = finding_format::text;
      else if (f == "json")
        format = finding_format::json;
      else if (f == "sarif")
        format = finding_format::sarif;
      else
        return usage_error("unknown format '" + printable(f, false) + "': text, json or sarif");
    } else if (arg.rfind("--disable", 0) == 0 || arg.rfind("--enable", 0) == 0) {
      bool disable = arg.rfind("--disable", 0) == 0;
      const char* option = disable ? "--disable" : "--enable";
      const char* v = value(option);
      if (v == nullptr) return usage_error(std::string(option) + " needs rule names");
      std::string list = v;
      for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string rule = list.substr(start, comma - start);
        if (!rule.empty() && find_rule(rule) == nullptr) {
          return usage_error("unknown rule '" + printable(rule, false) + "'");
        }
        if (!rule.empty()) (disable ? rules.disabled : rules.enabled).insert(rule);
        start = comma + 1;
      }
    } else if (is_option(arg)) {
      return usage_error("unknown option '" + printable(arg, false) + "'");
    } else {
      diagrams.push_back(arg);
    }
  }
  load_options options;
  options.ignore_case = ignore_case;
  options.follow_outside_links = follow_links;
  project p;
  if (int status = load_for_command(diagrams, options, false, p); status >= 0) return status;
  name_meanings meanings(p.has_dictionary);
  std::vector<finding> findings = check_project(p, meanings, rules);
  write_findings(stdout, findings, format);
  if (!finish_output(stdout, "standard output", false)) return 2;
  if (p.unreadable_files > 0) return 2;
  return count_findings(findings).errors > 0 ? 1 : 0;
}
