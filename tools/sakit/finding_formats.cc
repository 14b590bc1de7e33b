#include "tools/sakit/finding_formats.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "sa/text/encoding.h"
#include "tools/sakit/version.h"

namespace {

const char* level_text(severity s) { return s == severity::error ? "error" : "warning"; }

// Names in messages come from Latin-1 files; a message is UTF-8 and shows
// control characters rather than sending them to the terminal.
std::string utf8(const std::string& latin1) { return printable(latin1, true, 4096); }

void write_text(FILE* out, const std::vector<finding>& findings) {
  for (const finding& f : findings) {
    if (f.allowed) continue;  // allowed on purpose: listed in JSON and SARIF only
    std::string place = printable(f.file, false, 4096) + ":" + std::to_string(f.line);
    if (f.column > 0) place += ":" + std::to_string(f.column);
    std::fprintf(out, "%s: %s: %s [%s]\n", place.c_str(), level_text(f.level),
                 utf8(f.message).c_str(), f.rule.c_str());
  }
  std::fprintf(out, "%s\n", count_text(count_findings(findings)).c_str());
}

// A file name as a URI reference (RFC 3986): every byte but the unreserved
// ones and the path's slashes percent-encoded, so "0#.DFD" is one path; an
// absolute path as a file URI ("file:///dir/m.sa").
std::string uri_of(const std::string& file) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : file) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // An absolute path is no relative reference: it becomes a file URI.
  return !file.empty() && file.front() == '/' ? "file://" + out : out;
}

// One value as JSON text. Texts are made UTF-8 before (latin1_to_utf8);
// anything else that is no UTF-8 is replaced, not fatal.
std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The findings go out one by one, so a large project's log is never held
// whole in memory.
void write_json(FILE* out, const std::vector<finding>& findings) {
  std::fputs("{\"findings\": [", out);
  const char* separator = "\n  ";
  for (const finding& f : findings) {
    nlohmann::ordered_json item = {{"rule", f.rule},
                                   {"severity", level_text(f.level)},
                                   {"file", f.file},
                                   {"line", f.line},
                                   {"diagram", f.diagram},
                                   {"object", f.object},
                                   {"name", latin1_to_utf8(f.name)},
                                   {"message", latin1_to_utf8(f.message)}};
    if (f.column > 0) item["column"] = f.column;
    if (f.allowed) {
      item["suppressed"] = true;
      item["justification"] = latin1_to_utf8(f.reason);
    }
    std::fprintf(out, "%s%s", separator, json_text(item).c_str());
    separator = ",\n  ";
  }
  finding_count c = count_findings(findings);
  std::fprintf(out, "%s], \"errors\": %d, \"warnings\": %d}\n", findings.empty() ? "" : "\n",
               c.errors, c.warnings);
}

nlohmann::ordered_json region_of(const finding& f) {
  nlohmann::ordered_json region = {{"startLine", f.line}};
  if (f.column > 0) region["startColumn"] = f.column;
  return region;
}

void write_sarif(FILE* out, const std::vector<finding>& findings) {
  // One rule entry per rule used, in the order of the rule list.
  std::set<std::string> used;
  for (const finding& f : findings) used.insert(f.rule);
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  std::vector<std::string> rule_order;
  for (const rule_info& r : check_rules()) {
    if (!used.count(r.name)) continue;
    rule_order.push_back(r.name);
    rules.push_back({{"id", r.name},
                     {"shortDescription", {{"text", r.summary}}},
                     {"defaultConfiguration", {{"level", level_text(r.level)}}}});
  }
  nlohmann::ordered_json tool = {
      {"driver",
       {{"name", "sakit"},
        {"version", kSakitVersion},
        // The rules are documented in the manual page the package installs.
        {"informationUri", "file:///usr/share/man/man1/sakit.1.gz"},
        {"rules", rules}}}};
  std::fprintf(out,
               "{\"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\", "
               "\"version\": \"2.1.0\",\n \"runs\": [{\"tool\": %s,\n  \"results\": [",
               json_text(tool).c_str());
  const char* separator = "\n    ";
  for (const finding& f : findings) {
    std::size_t index = 0;
    while (rule_order[index] != f.rule) ++index;
    nlohmann::ordered_json result = {
        {"ruleId", f.rule},
        {"ruleIndex", index},
        {"level", level_text(f.level)},
        {"message", {{"text", latin1_to_utf8(f.message)}}},
        {"locations",
         {{{"physicalLocation",
            {{"artifactLocation", {{"uri", uri_of(f.file)}}}, {"region", region_of(f)}}}}}}};
    if (f.allowed) {
      nlohmann::ordered_json suppression = {{"kind", "inSource"}};
      if (!f.reason.empty()) suppression["justification"] = latin1_to_utf8(f.reason);
      result["suppressions"] = nlohmann::ordered_json::array({suppression});
    }
    std::fprintf(out, "%s%s", separator, json_text(result).c_str());
    separator = ",\n    ";
  }
  std::fputs("]}]}\n", out);
}

}  // namespace

void write_findings(FILE* out, const std::vector<finding>& findings, finding_format format) {
  switch (format) {
    case finding_format::text:
      write_text(out, findings);
      break;
    case finding_format::json:
      write_json(out, findings);
      break;
    case finding_format::sarif:
      write_sarif(out, findings);
      break;
  }
}
