/*
 * Builds the project's web site in memory as a map from file name to page text, which the site
 * command then writes to disk. make_site first works out, for each minispec, the data names its
 * process has and keys them by the minispec's address; the diagram pages, the dictionary's "used
 * in" lists and the links inside minispecs all read that map. Dictionary entries are reached
 * through lookups and cursors over the loaded dictionary, which are rewound before each walk.
 * Every page and both static files carry a mark that has_site_mark recognizes, and every name they
 * use passes is_site_file_name, so the writer can tell its own files from anyone else's.
 */
#include "tools/sakit/site_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/dictionary/name_writer.h"
#include "sa/project/minispec_text.h"
#include "sa/project/name_meaning.h"
#include "sa/project/process_data.h"
#include "sa/svg/svg_writer.h"
#include "sa/text/ascii_case.h"
#include "tools/sakit/dictionary_text.h"

namespace {

const char kStyle[] =
    "/* sakit site */\n"
    "body{font-family:Helvetica,Arial,sans-serif;margin:0 auto;max-width:1200px;padding:0 1em;"
    "color:#111}header{border-bottom:1px solid #ccc;margin-bottom:1em}a{color:#1d4ed8}"
    "nav.crumbs{margin:.5em 0}.drawing{overflow-x:auto}"
    "svg.diagram{min-width:60em;height:auto;border:1px solid #eee}"
    "pre{white-space:pre;overflow-x:auto;margin:.2em 0}.entry{border-top:1px solid "
    "#eee;padding:.4em 0}.def{font-family:monospace;white-space:pre-wrap;"
    "overflow-wrap:anywhere;margin:.2em 0}"
    ".used{font-size:.9em;color:#444}.error{color:#b91c1c}.warning{color:#b45309}"
    "ul.tree{list-style:none;padding-left:1.2em}table{border-collapse:collapse}"
    "td,th{padding:.2em .6em;border-bottom:1px solid #eee;text-align:left}"
    "#search{width:100%;max-width:30em;font-size:1em;padding:.3em}\n";

// Filters the list of names and titles as one types; without script the
// list stays whole.
const char kSearch[] =
    "/* sakit site */\n"
    "(function(){var box=document.getElementById('search');if(!box)return;box.hidden=false;"
    "var items=document.querySelectorAll('#names li');box.addEventListener('input',function(){"
    "var q=box.value.toLowerCase();for(var i=0;i<items.length;i++){items[i].hidden="
    "q!==''&&items[i].textContent.toLowerCase().indexOf(q)<0;}});})();\n";

// The generator meta tag comes right after the charset, inside the first few hundred bytes, so a
// reader that looks only at a file's head still finds the mark. Only pages built with `search`
// load search.js.
std::string page(const std::string& title, const std::string& body, bool search = false) {
  return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"generator\" content=\"sakit site\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         xml_text(title) +
         "</title><link rel=\"stylesheet\" href=\"site.css\"></head>"
         "<body>" +
         body + (search ? "<script src=\"search.js\"></script>" : "") + "</body></html>\n";
}

// Both the target and the shown text are escaped, so a name holding quotes or angle brackets
// cannot break out of the attribute or the element.
std::string link(const std::string& href, const std::string& text) {
  return "<a href=\"" + xml_text(href) + "\">" + xml_text(text) + "</a>";
}

std::string heading(const project_diagram& d) {
  // For example, number "1.2" with title "Billing" gives "1.2 Billing", and an untitled diagram
  // shows its number alone.
  return d.number + (d.title.empty() ? "" : " " + d.title);
}

// The dictionary entry a diagram name stands for, or none.
const dict_entry* entry_of(const project& p, const std::string& name) {
  // With no dictionary, or no name, there is nothing to look up. Otherwise the name is folded with
  // dictionary_form first, so a diagram's spacing of a name still finds its entry.
  if (!p.has_dictionary || name.empty()) return nullptr;
  return find_entry(dictionary_form(name).c_str());
}

// The names a definition refers to, in the order BRANNOX writes them.
void referenced(const def_node* node, std::vector<const dict_entry*>& out) {
  // The tree is walked depth first: a DEF_NAME node adds its children's entries in order, and any
  // other node is descended into. The output order is therefore left to right through the
  // definition, which linked_entry relies on.
  if (node == nullptr) return;
  for (int i = 0; i < node->child_count; ++i) {
    if (node->kind == DEF_NAME)
      out.push_back(node->children[i].entry);
    else
      referenced(node->children[i].node, out);
  }
}

// BRANNOX's lines of an entry as one, for the browser to wrap: a line
// break, the indentation after it and the padding that aligns the columns
// become one blank (a name holds no run of blanks).
std::string joined_entry(const std::string& text) {
  // For example, "A =\n    B\n  + C" becomes "A = B + C". Because a blank is added only after a
  // non-blank character, the result never starts with a blank, and the loop at the end removes one
  // left at the finish.
  std::string out;
  for (char c : text) {
    bool blank = c == '\n' || c == ' ' || c == '\t';
    if (!blank) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The entry as the analyst reads it, its name an anchor and every name it
// refers to a link, each shown without the escapes the dictionary file
// needs: each written name is found, in order, in BRANNOX's text.
std::string linked_entry(const dict_entry* e, const std::string& brannox_text) {
  // Slot 0 holds the entry itself, which gets the anchor; the names it references follow in
  // definition order.
  std::string text = joined_entry(brannox_text);
  std::vector<const dict_entry*> names{e};
  if (e->def.kind == def_kind::node) referenced(e->def.node, names);
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A null child entry is passed over, and its text stays plain.
    if (names[i] == nullptr) continue;
    std::string written = escaped_name(names[i]->name);
    // The search starts where the previous name ended, so a name that occurs twice links at the
    // right place. A name that is not found is skipped and stays inside the plain text copied
    // later.
    std::size_t found = text.find(written, at);
    if (found == std::string::npos) continue;
    out += xml_text(text.substr(at, found - at));
    std::string anchor = name_anchor(names[i]->name);
    // Only the entry's own name gets an id: the anchor it links to is itself, so the reader can
    // copy a link to the entry.
    out += i == 0 ? "<a id=\"" + anchor + "\" href=\"#" + anchor + "\">" +
                        xml_text(names[i]->name) + "</a>"
                  : link("#" + anchor, names[i]->name);
    at = found + written.size();
  }
  return out + xml_text(text.substr(at));
}

std::string dictionary_page(const project& p,
                            const std::map<const dict_entry*, std::vector<std::string>>& used) {
  std::string body = "<header><h1>Data dictionary</h1><nav class=\"crumbs\">" +
                     link("index.html", "Project") + "</nav></header>";
  // Without a dictionary, the page still exists, so the index's link to it always resolves.
  if (!p.has_dictionary)
    return page("Data dictionary", body + "<p>The project has no data.dct.</p>");
  std::vector<const dict_entry*> entries = dictionary_entries_in_order();
  for (const auto& s : kDictionarySections) {
    body += "<h2>" + std::string(s.title) + "</h2>";
    for (const dict_entry* e : entries) {
      // An empty text means the entry does not belong in this section, which keeps each entry
      // under only the sections that have something to show for it.
      std::string text = brannox_entry_text(e, s.section);
      if (text.empty()) continue;
      body += "<div class=\"entry\"><p class=\"def\">" + linked_entry(e, text) + "</p>";
      auto u = used.find(e);
      if (u != used.end()) {
        body += "<div class=\"used\">used in:";
        for (const std::string& place : u->second) body += " " + place;
        body += "</div>";
      }
      body += "</div>";
    }
  }
  body += "<h2>Aliases</h2>";
  // The alias groups are read through a shared cursor, so it is rewound before the walk; without
  // that, an earlier walk would leave groups out.
  group_rewind();
  for (const alias_group* g = group_current(); g; g = group_advance()) {
    // A group of one member is no alias, so it is not listed.
    if (g->member_count < 2) continue;
    body += "<div class=\"entry\"><p class=\"def\">";
    for (const dict_entry* m = g->first_member; m; m = m->next_member) {
      // A member without a definition of its own is in no other section:
      // its anchor is here.
      std::string anchor = name_anchor(m->name);
      // This gives an anchor to a name that has none elsewhere on the page, so links from diagrams
      // and the index to such a member still land.
      if (m->def.kind == def_kind::none) {
        body += "<a id=\"" + anchor + "\" href=\"#" + anchor + "\">" + xml_text(m->name) + "</a>";
      } else {
        body += link("#" + anchor, m->name);
      }
      // The members are joined as " = " and the last is closed with ".", for example "A = B = C.".
      body += m->next_member ? " = " : ".";
    }
    body += "</p></div>";
  }
  return page("Data dictionary", body);
}

}  // namespace

// The project's own title: the context diagram's (or diagram 0's) without a
// trailing "context" ("Lending library - context" is "Lending library").
std::string project_title(const project& p) {
  // The context diagram ("-1") comes first, and diagram 0 is used only when the context diagram
  // has no title. When neither has a title, the result is "Project".
  for (const char* number : {"-1", "0"}) {
    int i = p.find(number);
    if (i < 0 || p.diagrams[static_cast<std::size_t>(i)].title.empty()) continue;
    std::string title = p.diagrams[static_cast<std::size_t>(i)].title;
    constexpr std::string_view kContext = "context";
    // The comparison ignores case: "Library Context" also becomes "Library". A title that is
    // exactly "context" is not longer than the word, so it is kept as written.
    if (title.size() > kContext.size()) {
      std::string tail = title.substr(title.size() - kContext.size());
      for (char& c : tail) c = static_cast<char>(to_lower_ascii(static_cast<unsigned char>(c)));
      if (tail == kContext) {
        std::string rest = title.substr(0, title.size() - kContext.size());
        // Separators left before the word are trimmed, so "Lending library - context" loses " - "
        // as well. If nothing is left, as with " - context", the whole title is kept.
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '-' || rest.back() == ':'))
          rest.pop_back();
        if (!rest.empty()) title = rest;
      }
    }
    return title;
  }
  return "Project";
}

std::string diagram_page(const std::string& number) {
  // "-1" gives diagram-context.html and "1.2" gives diagram-1.2.html. Both middles use only the
  // characters is_site_file_name accepts.
  return number == "-1" ? "diagram-context.html" : "diagram-" + number + ".html";
}

std::string name_anchor(const std::string& name) {
  // Letters and digits are kept and every other byte becomes "_" plus two lowercase hex digits.
  // For example, "Order id" gives "n-Order_20id". Because "_" is itself encoded, as "_5f", two
  // different names never share an anchor.
  static const char digits[] = "0123456789abcdef";
  std::string out = "n-";
  for (unsigned char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else {
      out += '_';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

bool is_site_file_name(const std::string& name) {
  if (name == "index.html" || name == "dictionary.html" || name == "site.css" ||
      name == "search.js") {
    return true;
  }
  const std::string prefix = "diagram-", suffix = ".html";
  // The middle part must not be empty, so "diagram-.html" is rejected.
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  for (char c : name.substr(prefix.size(), name.size() - prefix.size() - suffix.size())) {
    // Only digits, "." and lowercase letters are allowed, so a name with a slash, "..", a path or
    // uppercase letters is never taken as a site file.
    bool ok = (c >= '0' && c <= '9') || c == '.' || (c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

bool has_site_mark(std::string_view head) {
  // The generator tag identifies HTML pages, and the marker must sit at byte 0 to identify the
  // stylesheet and script.
  return head.find("<meta name=\"generator\" content=\"sakit site\">") != std::string_view::npos ||
         head.rfind("/* sakit site */\n", 0) == 0;
}

// Text for a <pre>: escaped, its line breaks kept.
std::string preformatted(const std::string& text) {
  // Each line is escaped separately and its line feed is added back, so the pre element keeps the
  // text's line breaks.
  std::string out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out += xml_text(text.substr(start, end - start)) + "\n";
  }
  return out + xml_text(text.substr(start));
}

// What a page shows of one minispec: a text of megabytes would make a page
// no browser opens.
constexpr std::size_t kMinispecShown = 64 * 1024;

std::string_view shown_minispec(const project_minispec& ms) {
  // A text no longer than the limit is returned whole.
  return std::string_view(ms.text).substr(0, kMinispecShown);
}

// A minispec's anchor on its diagram's page.
std::string minispec_anchor(int process) { return "minispec-" + std::to_string(process); }

// The data a minispec's process has, folded: the names its text may link.
std::set<std::string> minispec_data(const project& p, name_meanings& meanings,
                                    const project_minispec& ms) {
  // A minispec whose diagram or process is not found gets an empty set, so nothing in its text
  // becomes a link.
  int diagram = p.find(ms.number);
  if (diagram < 0) return {};
  const project_diagram& d = p.diagrams[static_cast<std::size_t>(diagram)];
  for (int i : d.objects_of('P')) {
    if (d.objects[static_cast<std::size_t>(i)].number == ms.process)
      return process_data_names(meanings, d, i);
  }
  return {};
}

// A minispec's text, preformatted as written, each name of its process's
// data in it (a run of up to six words the dictionary knows, the longest
// first) a link; other words, dictionary entries or not, stay text.
std::string linked_minispec(const project& p, const std::string& text,
                            const std::set<std::string>& data) {
  // Runs are limited to six words, matching the cap entry_uses applies, so the same runs are
  // considered in both places.
  constexpr std::size_t kLongestName = 6;
  std::vector<name_span> words = minispec_words(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t i = 0; i < words.size();) {
    const dict_entry* found = nullptr;
    std::size_t last = i;
    if (p.has_dictionary) {
      // j counts down from the sixth word after i to i itself, so the longest run that works is
      // taken. For example, in "order total amount", if "order total" is an entry of this
      // process's data, those two words become one link and "order" alone is never tried.
      for (std::size_t j = std::min(words.size(), i + kLongestName); j-- > i;) {
        std::size_t end = words[j].start + words[j].length;
        std::string run = text.substr(words[i].start, end - words[i].start);
        // A run must be data of this process as well as an entry in the dictionary; a dictionary
        // name the process does not use stays text.
        if (!words_name_one_of(text, words[i].start, end, data, names_ignore_case())) continue;
        if (const dict_entry* e = entry_of(p, run)) {
          found = e;
          last = j;
          break;
        }
      }
    }
    // A word that starts no name is left in the gap and escaped later along with the text around
    // it.
    if (found == nullptr) {
      ++i;
      continue;
    }
    std::size_t start = words[i].start, end = words[last].start + words[last].length;
    out += preformatted(text.substr(at, start - at)) +
           link("dictionary.html#" + name_anchor(found->name), text.substr(start, end - start));
    at = end;
    // The scan resumes after the linked run, so links never overlap.
    i = last + 1;
  }
  return out + preformatted(text.substr(at));
}

namespace {

using findings_by_diagram = std::map<std::string, std::vector<const finding*>>;
using minispec_data_map = std::map<const project_minispec*, std::set<std::string>>;

// The findings shown, by diagram number (a model text holds every diagram in
// one file).
findings_by_diagram shown_findings(const std::vector<finding>& findings) {
  findings_by_diagram by_diagram;
  for (const finding& f : findings) {
    // Findings that are allowed, and findings tied to no diagram, are left out of every page and
    // every count.
    if (!f.allowed && !f.diagram.empty()) by_diagram[f.diagram].push_back(&f);
  }
  return by_diagram;
}

// Where each dictionary entry is used: on diagrams, and in the minispecs
// that name their processes' data.
std::map<const dict_entry*, std::vector<std::string>> entry_uses(const project& p,
                                                                 minispec_data_map& data_of) {
  std::map<const dict_entry*, std::vector<std::string>> used;
  for (const project_diagram& d : p.diagrams) {
    // Context-only diagrams get no page, so they get no link to one.
    if (d.context_only) continue;
    for (const project_object& o : d.objects) {
      // Only flows and stores count as uses on a diagram.
      if (!o.is_flow() && o.letter != 'S') continue;
      if (const dict_entry* e = entry_of(p, o.name)) {
        used[e].push_back(link(diagram_page(d.number) + "#" + o.id(), d.number + " " + o.id()));
      }
    }
  }
  for (const project_minispec& ms : p.minispecs) {
    // Only the shown part of the text is scanned, so every "used in" link points at text the page
    // actually shows.
    std::string_view text = shown_minispec(ms);
    std::vector<name_span> words = minispec_words(text);
    std::set<const dict_entry*> named;
    const std::set<std::string>& data = data_of[&ms];
    for (std::size_t i = 0; i < words.size() && p.has_dictionary; ++i) {
      // Unlike linked_minispec, every run starting at a word is tried, not only the longest, so a
      // name that lies inside a longer name also counts as used.
      for (std::size_t j = i; j < words.size() && j < i + 6; ++j) {
        std::size_t end = words[j].start + words[j].length;
        std::string run(text.substr(words[i].start, end - words[i].start));
        if (!words_name_one_of(text, words[i].start, end, data, names_ignore_case())) continue;
        const dict_entry* e = entry_of(p, run);
        // The named set lists an entry at most once for each minispec, however often the text
        // mentions it.
        if (e && named.insert(e).second) {
          used[e].push_back(link(diagram_page(ms.number) + "#" + minispec_anchor(ms.process),
                                 ms.number + " minispec " + std::to_string(ms.process)));
        }
      }
    }
  }
  return used;
}

// The minispecs of a diagram's processes, in process order.
std::string minispec_sections(const project& p, const project_diagram& d,
                              minispec_data_map& data_of) {
  std::string minispecs;
  for (int i : d.objects_of('P')) {
    const project_object& process = d.objects[static_cast<std::size_t>(i)];
    for (const project_minispec& ms : p.minispecs) {
      // A process with several matching minispecs gets a section for each, all with the same
      // anchor.
      if (ms.number != d.number || ms.process != process.number) continue;
      minispecs +=
          "<section class=\"minispec\" id=\"" + minispec_anchor(process.number) +
          "\"><h3>Process " + std::to_string(process.number) + " " + xml_text(process.name) +
          "</h3><pre>" + linked_minispec(p, std::string(shown_minispec(ms)), data_of[&ms]) +
          "</pre>" +
          (ms.text.size() > kMinispecShown
               ? "<p class=\"cut\">Only the first 64 KB of " + std::to_string(ms.text.size()) +
                     " bytes are shown; the whole " + "text is in " + xml_text(ms.file) + ".</p>"
               : "") +
          "</section>";
    }
  }
  // A diagram without minispecs gets no heading for them.
  return minispecs.empty() ? minispecs : "<h2 id=\"minispecs\">Minispecs</h2>" + minispecs;
}

// A diagram's findings as a list, each marked on its object in the drawing.
std::string findings_list(const std::vector<const finding*>& findings, svg_options& options) {
  std::string list;
  for (const finding* f : findings) {
    // The marks are added to the drawing's options here, so this function must run before
    // diagram_svg draws with those options.
    if (!f->object.empty()) options.marks[f->object].push_back(f->message);
    list += "<li class=\"" + std::string(f->level == severity::error ? "error" : "warning") +
            "\">" + xml_text(f->file + ":" + std::to_string(f->line) + ": ") +
            (f->object.empty() ? "" : link("#" + f->object, f->object) + " ") +
            xml_text(f->message) + " [" + xml_text(f->rule) + "]</li>";
  }
  return list;
}

// The path from the index down to a diagram, each level a link.
std::string crumbs_of(const project& p, const project_diagram& d) {
  std::string crumbs = link("index.html", "Project");
  std::vector<const project_diagram*> ancestors;
  // Each parent is put at the front, so the crumbs read from the top level down.
  for (int parent = d.parent; parent >= 0;
       parent = p.diagrams[static_cast<std::size_t>(parent)].parent) {
    ancestors.insert(ancestors.begin(), &p.diagrams[static_cast<std::size_t>(parent)]);
    // The walk stops after 17 levels, so a chain of parents that loops back still ends.
    if (ancestors.size() > 16) break;
  }
  for (const project_diagram* a : ancestors)
    crumbs += " / " + link(diagram_page(a->number), heading(*a));
  return crumbs + " / " + xml_text(heading(d));
}

// A diagram's page: the drawing with its links and marks, its minispecs and
// its findings.
std::string diagram_body(const project& p, const project_diagram& d,
                         const std::set<std::string>& numbers,
                         const std::vector<const finding*>& findings, minispec_data_map& data_of) {
  svg_options options;
  options.process_link = [&](const project_diagram& in, const project_object& process) {
    // On the context diagram, a process leads to diagram 0; elsewhere, process 3 of diagram 1
    // leads to "1.3".
    std::string child = in.is_context() ? "0" : in.number + "." + std::to_string(process.number);
    // Only diagrams that get a page are in `numbers`. Without one, the link goes to the process's
    // minispec on this page, and with neither the empty string is returned.
    if (numbers.count(child)) return diagram_page(child);
    for (const project_minispec& ms : p.minispecs) {
      if (ms.number == in.number && ms.process == process.number)
        return "#" + minispec_anchor(process.number);
    }
    return std::string();
  };
  options.name_link = [&](const std::string& name) {
    const dict_entry* e = entry_of(p, name);
    return e ? "dictionary.html#" + name_anchor(e->name) : std::string();
  };
  std::string minispecs = minispec_sections(p, d, data_of);
  // This is computed ahead of the returned expression, so the marks are in place before the
  // drawing is made.
  std::string list = findings_list(findings, options);
  return "<header><h1>" + xml_text(heading(d)) + "</h1><nav class=\"crumbs\">" + crumbs_of(p, d) +
         "</nav></header><div class=\"drawing\">" + diagram_svg(d, options) + "</div>" + minispecs +
         "<h2 id=\"findings\">Findings</h2>" +
         (list.empty() ? "<p>None.</p>" : "<ul>" + list + "</ul>");
}

// The diagrams as a tree by level, for the index.
std::string diagram_tree(const project& p) {
  std::string tree = "<ul class=\"tree\">";
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only) continue;
    // The context diagram is at depth 0, "0" and "1" are at depth 1, and "1.2" is at depth 2.
    int depth = d.is_context()
                    ? 0
                    : 1 + static_cast<int>(std::count(d.number.begin(), d.number.end(), '.'));
    // std::to_string of the double writes six decimals, for example "2.400000em", which CSS
    // accepts.
    tree += "<li style=\"margin-left:" + std::to_string(depth * 1.2) + "em\">" +
            link(diagram_page(d.number), heading(d)) + "</li>";
  }
  return tree + "</ul>";
}

// The check's counts, overall and by diagram.
std::string check_summary(const project& p, const std::vector<finding>& findings,
                          findings_by_diagram& by_diagram) {
  std::string summary = "<p>" + count_text(count_findings(findings)) +
                        ".</p><table><tr><th>Diagram</th><th>Errors</th><th>Warnings</th></tr>";
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only) continue;
    finding_count c;
    // Indexing by_diagram adds an empty list for a diagram with no findings, which is why the map
    // is passed by non-const reference.
    for (const finding* f : by_diagram[d.number])
      ++(f->level == severity::error ? c.errors : c.warnings);
    summary += "<tr><td>" + link(diagram_page(d.number) + "#findings", heading(d)) + "</td><td>" +
               std::to_string(c.errors) + "</td><td>" + std::to_string(c.warnings) + "</td></tr>";
  }
  return summary + "</table>";
}

// Every diagram, minispec and entry by name, for the index's search. The
// search finds minispecs by their process's number and name; their text is
// on the diagram pages (the index stays small however long it is).
std::string searched_names(const project& p) {
  std::string names = "<ul id=\"names\">";
  for (const project_diagram& d : p.diagrams) {
    if (!d.context_only) names += "<li>" + link(diagram_page(d.number), heading(d)) + "</li>";
  }
  for (const project_minispec& ms : p.minispecs) {
    std::string process_name;
    if (int d = p.find(ms.number); d >= 0) {
      for (const project_object& o : p.diagrams[static_cast<std::size_t>(d)].objects) {
        // If several processes match, the last one's name is used.
        if (o.letter == 'P' && o.number == ms.process) process_name = " " + o.name;
      }
    }
    names += "<li>" +
             link(diagram_page(ms.number) + "#" + minispec_anchor(ms.process),
                  ms.number + " minispec " + std::to_string(ms.process) + process_name) +
             "</li>";
  }
  if (p.has_dictionary) {
    // Entries are read through a shared cursor, so it is rewound before listing.
    entry_rewind();
    for (const dict_entry* e = entry_current(); e; e = entry_advance()) {
      names += "<li>" + link("dictionary.html#" + name_anchor(e->name), e->name) + "</li>";
    }
  }
  return names + "</ul>";
}

}  // namespace

site_files make_site(const project& p, const std::vector<finding>& findings) {
  site_files site;
  site.files["site.css"] = kStyle;
  // Both files start with the site marker, so a later run recognizes them as its own.
  site.files["search.js"] = kSearch;
  findings_by_diagram by_diagram = shown_findings(findings);
  name_meanings meanings(p.has_dictionary);
  minispec_data_map data_of;
  // The minispecs are keyed by address, so p.minispecs must not change while the site is being
  // built. The map is filled before any page reads it.
  for (const project_minispec& ms : p.minispecs) data_of[&ms] = minispec_data(p, meanings, ms);
  std::set<std::string> numbers;
  for (const project_diagram& d : p.diagrams) {
    // Context-only diagrams are left out, so no process links to a page that is never written.
    if (!d.context_only) numbers.insert(d.number);
  }
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only) continue;
    site.files[diagram_page(d.number)] =
        page(heading(d), diagram_body(p, d, numbers, by_diagram[d.number], data_of));
  }
  // entry_uses runs after the diagram pages, using the same data map.
  site.files["dictionary.html"] = dictionary_page(p, entry_uses(p, data_of));

  // The index: the project's title, its diagrams by level, the check.
  std::string title = project_title(p);
  std::string body = "<header><h1>" + xml_text(title) + "</h1><nav class=\"crumbs\">" +
                     link("dictionary.html", "Data dictionary") +
                     "</nav></header>"
                     "<h2>Diagrams</h2>" +
                     diagram_tree(p) + "<h2>Check</h2>" + check_summary(p, findings, by_diagram) +
                     "<h2>Names and titles</h2><input id=\"search\" type=\"search\" "
                     "placeholder=\"Find a name or title\" hidden>" +
                     searched_names(p);
  // Only the index loads search.js. The search box starts hidden and the script shows it, so
  // without scripts the page shows the full list and no dead box.
  site.files["index.html"] = page(title, body, true);
  return site;
}
