/*
 * Builds the analysis document in two passes. plan_body lays out the pages: the title, each
 * diagram in leveled order followed by a text page of its minispecs, the dictionary and the
 * findings. It records in places the page and top of every keyed target. write then inserts the
 * contents pages after the title page, shifts every place by their count and emits each page,
 * resolving link keys through places. Each diagram page is drawn by reading that diagram's file
 * text back into the shared DFD object lists, drawing from them and freeing them, one page at a
 * time.
 */
#include "tools/sakit/analysis_document.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/psclip.h"
#include "sa/model/diagram_writer.h"
#include "sa/text/encoding.h"
#include "tools/sakit/check.h"
#include "tools/sakit/dictionary_text.h"
#include "tools/sakit/model_of_project.h"
#include "tools/tolvex/page_contents.h"
#include "tools/tolvex/ps_document.h"

namespace {

// Text pages: US letter, upright, in points. Body text is 9 pt Courier
// (5.4 pt a character), so a line holds 92 characters.
constexpr int kPageTop = 738;
// Line n of a text page (from 0) has its baseline at 738 - 11n, so the 60th line sits at 89, above
// the folio at 30.
constexpr int kLineHeight = 11;
constexpr int kLinesPerPage = 60;
constexpr int kLeft = 54;
constexpr double kCharWidth = 5.4;
constexpr double kSmallDigitWidth = 8 * 0.556;  // Helvetica's digits are 0.556 em wide
// 92 columns of 5.4 pt, starting at x = 54, end at 550.8, inside the 612 pt page width.
constexpr std::size_t kColumns = 92;

enum class line_style { body, heading, subheading };

// A link from columns [from, to) of a line to a place of the document.
struct span_link {
  std::size_t from = 0, to = 0;
  std::string target;
};

struct text_line {
  std::string text;  // Latin-1
  line_style style = line_style::body;
  std::vector<span_link> links;
};

struct planned_page {
  // An index into the project's diagrams, or -1 on the title page and on text pages.
  int diagram = -1;  // a diagram's page, or a page of text lines
  bool title = false;
  std::vector<text_line> lines;
};

// A place: its page (from 1) and the top of its line in points (0 for a
// whole page).
struct place {
  int page = 0;
  // For a text line, 12 pt above its baseline: the first line of a page, with its baseline at 738,
  // has top 750.
  int top = 0;
};

std::string latin1(const std::string& utf8) {
  // Text that is not valid UTF-8 is taken to be Latin-1 already and passed through unchanged; the
  // positions utf8_to_latin1 reports in outside are not used.
  std::vector<std::size_t> outside;
  return is_valid_utf8(utf8) ? utf8_to_latin1(utf8, outside) : utf8;
}

// Text for the PDF's own strings, which are Unicode: as it is when it is
// UTF-8, else read as Latin-1.
std::string utf8_text(const std::string& text) {
  return is_valid_utf8(text) ? text : latin1_to_utf8(text);
}

// The prefixes keep diagram, minispec and entry keys apart in places, and apart from the fixed
// keys "dictionary" and "findings", which have no colon.
std::string diagram_key(const std::string& number) { return "d:" + number; }
std::string minispec_key(const std::string& number, int process) {
  return "m:" + number + ":" + std::to_string(process);
}
std::string entry_key(const dict_entry* e) { return "e:" + std::string(e->name); }

// The context diagram is numbered "-1"; any other reads, for example, "Diagram 0.2".
std::string diagram_label(const std::string& number) {
  return number == "-1" ? "Context diagram" : "Diagram " + number;
}

// Tabs to the next multiple of eight; the lines of a text.
std::vector<std::string> plain_lines(const std::string& text) {
  // Example: "ab\tc\r\n" gives the one line "ab      c", where six blanks reach column 8. An empty
  // line between two newlines is kept, but a final newline adds no empty line.
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c == '\t') {
      do line += ' ';
      while (line.size() % 8 != 0);
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A line longer than a page is wide, cut at blanks where it can be; the
// rest indented under it.
std::vector<std::string> wrapped(const std::string& line) {
  std::vector<std::string> out;
  std::string rest = line;
  // Each cut is at the last blank at or before index 92. A blank before column 20, or no blank,
  // gives a hard cut at 92. Example: 100 characters whose last such blank is at index 60 give a
  // 60-character line, then four blanks plus the remaining 39.
  while (rest.size() > kColumns) {
    std::size_t cut = rest.rfind(' ', kColumns);
    if (cut == std::string::npos || cut < 20) cut = kColumns;
    out.push_back(rest.substr(0, cut));
    rest = "    " + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
  return out;
}

// Lays out pages in order. places maps each key to where its target landed, with pages counted
// from 1 before the contents pages are added. open_ is true only while the last page is a text
// page that may take more lines.
class document_plan {
 public:
  std::vector<planned_page> pages;
  std::map<std::string, place> places;

  void add_title_page() {
    planned_page page;
    page.title = true;
    pages.push_back(page);
  }
  void add_diagram_page(int diagram, const std::string& number) {
    planned_page page;
    page.diagram = diagram;
    pages.push_back(page);
    // Recorded with top 0, so a link shows the whole page; the page is the 1-based count after the
    // push.
    places[diagram_key(number)] = {static_cast<int>(pages.size()), 0};
    // Text after a diagram page must not be added to that page, so the next line opens a new one.
    open_ = false;
  }
  // Text continues on the current text page, or on a new one.
  void start_text() { open_ = false; }
  void add(const text_line& line, const std::string& key = "") {
    // A page holds at most 60 lines; the 61st opens the next page.
    if (!open_ || pages.back().lines.size() >= static_cast<std::size_t>(kLinesPerPage)) {
      pages.emplace_back();
      open_ = true;
    }
    // The place is taken after any new page is opened and before the line is pushed, so
    // lines.size() is this line's index. Example: the third line of a page gets top 738 - 22 + 12
    // = 728.
    if (!key.empty()) {
      places[key] = {static_cast<int>(pages.size()),
                     kPageTop - static_cast<int>(pages.back().lines.size()) * kLineHeight + 12};
    }
    pages.back().lines.push_back(line);
  }
  void add_text(const std::string& text, line_style style = line_style::body,
                const std::string& key = "") {
    bool first = true;
    // A wrapped text carries its key on its first piece only.
    for (const std::string& l : wrapped(text)) {
      add({l, style, {}}, first ? key : "");
      first = false;
    }
  }
  void blank() {
    // A blank right after start_text or a diagram page adds nothing, so a section opened by a
    // heading or label does not start with an empty line.
    if (open_ && !pages.back().lines.empty()) add({"", line_style::body, {}});
  }

 private:
  bool open_ = false;
};

// What the document shows and links, gathered from the project.
struct contents_entry {
  std::string text;
  std::string key;
  // Indents the contents line by two blanks per level and sets the outline level.
  int depth = 0;
};

// Holds references to the project, the findings and the settings, which must outlive it. write
// appends to order_, plan_, contents_ and links_, so each writer serves one call.
class document_writer {
 public:
  document_writer(const project& p, const std::vector<finding>& findings,
                  const document_settings& settings)
      : p_(p), findings_(findings), settings_(settings) {}

  analysis_pages write();

 private:
  void plan_body();
  std::vector<text_line> contents_lines() const;
  void link(int page, double llx, double lly, double urx, double ury, const std::string& key);
  void diagram_link(int page, double x0, double y0, double x1, double y1, const std::string& key);
  void emit_text_page(document_page& out, const planned_page& page, int number);
  void emit_diagram_page(std::string& out, const planned_page& page, int number);
  void emit_title_page(std::string& out) const;
  void make_outline(analysis_pages& document) const;

  const project& p_;
  const std::vector<finding>& findings_;
  const document_settings& settings_;
  // Indices into p_.diagrams, leaving out context_only diagrams. The sort is stable, so equal
  // numbers keep project order.
  std::vector<int> order_;  // diagrams in leveled order
  // Maps each model diagram's number to the diagram file text written for it; that text is read
  // back when the diagram's page is drawn.
  std::map<std::string, std::string> diagram_files_;
  document_plan plan_;
  std::vector<contents_entry> contents_;
  // Maps each dictionary entry to the numbers of the diagrams whose flows or 'S' objects name it,
  // in leveled order, each number once.
  std::map<const dict_entry*, std::vector<std::string>> used_on_;
  // Filled while pages are emitted, by which point places hold final page numbers.
  std::vector<document_link> links_;
};

// Appended to the head after the prologue, whose nav dictionary and fontsize it uses. The replaced
// stringwidth takes the table path only for namefont's name and encoding with no rotation or skew
// in the matrix. It scales the table's sum by the current FontMatrix[0] over namefont's.
const char kDocumentProcedures[] =
    "nav /on false put\n"  // the document makes its own outline and links
    "/doc 16 dict def\n"
    // ISO Latin-1 with a hyphen, not a minus, at 45: text copied from the
    // PDF is then the text the analyst wrote.
    "/doc.encoding ISOLatin1Encoding dup length array copy dup 45 /hyphen put def\n"
    "/doc.latin1 { findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse }"
    " forall /Encoding doc.encoding def currentdict end definefont pop } def\n"
    "/Helvetica-Bold-Latin1 /Helvetica-Bold doc.latin1\n"
    "/Helvetica-Doc /Helvetica doc.latin1\n"
    "/namefont /Helvetica-Doc findfont def\n"
    "namefont fontsize scalefont setfont\n"
    // pdfwrite measures a string glyph by glyph afresh, most of the time a
    // diagram page takes it. The names' face is measured once, at a size
    // where no rounding to its device shows, and a string in that face at
    // any size is the sum of its glyphs; other faces are measured as before.
    "/doc.stringwidth /stringwidth load def\n"
    "/doc.namewidths 256 array def\n"
    "/doc.namefontname namefont /FontName get def\n"
    "/doc.nameunit namefont /FontMatrix get 0 get def\n"
    "gsave namefont 100000 scalefont setfont\n"
    "0 1 255 { /doc.c exch def doc.namewidths doc.c 1 string dup 0 doc.c put\n"
    "  doc.stringwidth pop 100000 div put } for\n"
    "grestore\n"
    "/stringwidth {\n"
    "  currentfont dup /FontName get doc.namefontname eq\n"
    "  1 index /Encoding get namefont /Encoding get eq and\n"
    "  1 index /FontMatrix get dup 1 get 0 eq exch 2 get 0 eq and and\n"
    "  { /FontMatrix get 0 get doc.nameunit div\n"
    "    0 3 -1 roll { doc.namewidths exch get add } forall mul 0 }\n"
    "  { pop doc.stringwidth } ifelse\n"
    "} bind def\n"
    "/doc.heading { /Helvetica-Bold-Latin1 findfont 13 scalefont setfont } def\n"
    "/doc.small { /Helvetica-Doc findfont 8 scalefont setfont } def\n"
    "% text x y doc.centre\n"
    "/doc.centre { 3 -1 roll dup stringwidth pop 2 div 4 -1 roll exch sub 3 -1 roll moveto "
    "show } def\n";

// Escapes the text and wraps it in parentheses as a PostScript string literal.
std::string ps_text(const std::string& text) { return "(" + ps_string_text(text.c_str()) + ")"; }

// Fills plan_, contents_ and used_on_ in reading order. The places recorded here are shifted later
// by write, and contents_ follows page order because the outline is built depth first from it.
void document_writer::plan_body() {
  for (std::size_t i = 0; i < p_.diagrams.size(); ++i) {
    if (!p_.diagrams[i].context_only) order_.push_back(static_cast<int>(i));
  }
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    return leveled_before(p_.diagrams[static_cast<std::size_t>(a)].number,
                          p_.diagrams[static_cast<std::size_t>(b)].number);
  });
  // Where each dictionary entry is used, for its "used on" links.
  for (int i : order_) {
    const project_diagram& d = p_.diagrams[static_cast<std::size_t>(i)];
    for (const project_object& o : d.objects) {
      // Only named flows and objects lettered 'S' are looked up, and nothing is looked up when
      // there is no dictionary.
      if ((!o.is_flow() && o.letter != 'S') || o.name.empty() || !p_.has_dictionary) continue;
      // Uses the same dictionary_form lookup as the flow links on diagram pages.
      const dict_entry* e = find_entry(dictionary_form(o.name).c_str());
      if (e == nullptr) continue;
      auto& list = used_on_[e];
      // A name used several times on one diagram lists that diagram once; since order_ is leveled,
      // so is each list.
      if (std::find(list.begin(), list.end(), d.number) == list.end()) list.push_back(d.number);
    }
  }
  for (int i : order_) {
    const project_diagram& d = p_.diagrams[static_cast<std::size_t>(i)];
    plan_.add_diagram_page(i, d.number);
    // The context diagram on top, diagram 0 under it, 0.1 under that.
    int depth = d.is_context()
                    ? 0
                    : 1 + static_cast<int>(std::count(d.number.begin(), d.number.end(), '.'));
    contents_.push_back({diagram_label(d.number) + (d.title.empty() ? "" : "  " + d.title),
                         diagram_key(d.number), depth});
    std::vector<const project_minispec*> specs;
    for (const project_minispec& ms : p_.minispecs) {
      if (ms.number == d.number) specs.push_back(&ms);
    }
    // The sort is stable, so minispecs of one process keep project order.
    std::stable_sort(specs.begin(), specs.end(),
                     [](const project_minispec* a, const project_minispec* b) {
                       return a->process < b->process;
                     });
    // A diagram without minispecs gets no text page; the next diagram page follows it directly.
    if (specs.empty()) continue;
    plan_.start_text();
    for (const project_minispec* ms : specs) {
      std::string name;
      for (const project_object& o : d.objects) {
        // The last 'P' object with the process number names it; if there is none, the name stays
        // empty.
        if (o.letter == 'P' && o.number == ms->process) name = o.name;
      }
      // Example: process 3 of diagram "0.2" gives "Minispec 0.2.3  name"; on diagram "0" it gives
      // just "Minispec 3  name".
      std::string label = "Minispec " + (d.number == "0" ? std::string("") : d.number + ".") +
                          std::to_string(ms->process) + "  " + name;
      std::string key = minispec_key(d.number, ms->process);
      plan_.blank();
      // The label carries the key, so diagram links and the outline land on it.
      plan_.add_text(label, line_style::subheading, key);
      contents_.push_back({label, key, depth + 1});
      for (const std::string& l : plain_lines(ms->text)) plan_.add_text(l);
    }
  }
  if (p_.has_dictionary) {
    plan_.start_text();
    plan_.add_text("Data dictionary", line_style::heading, "dictionary");
    contents_.push_back({"Data dictionary", "dictionary", 0});
    std::vector<const dict_entry*> entries = dictionary_entries_in_order();
    for (const auto& s : kDictionarySections) {
      bool any = false;
      for (const dict_entry* e : entries) {
        std::string text = brannox_entry_text(e, s.section);
        if (text.empty()) continue;
        // A section's subheading appears only when some entry has text in that section.
        if (!any) {
          plan_.blank();
          plan_.add_text(s.title, line_style::subheading);
          any = true;
        }
        bool first = true;
        for (const std::string& l : plain_lines(text)) {
          // An entry shown in several sections keeps the place of the last one, since each add
          // overwrites its key.
          plan_.add_text(l, line_style::body, first ? entry_key(e) : "");
          first = false;
        }
        auto used = used_on_.find(e);
        if (used == used_on_.end()) continue;
        text_line line{"    used on:", line_style::body, {}};
        for (const std::string& number : used->second) {
          // Wraps before " number" would pass 92 columns, and each link span starts after the
          // blank. Example: after "    used on:" (12 columns), the number "0.1" is linked over
          // columns 13 to 16.
          if (line.text.size() + number.size() + 2 > kColumns) {
            plan_.add(line);
            line = {"     ", line_style::body, {}};
          }
          line.text += " ";
          line.links.push_back(
              {line.text.size(), line.text.size() + number.size(), diagram_key(number)});
          line.text += number;
        }
        plan_.add(line);
      }
    }
  }
  if (!findings_.empty()) {
    plan_.start_text();
    // The heading and its contents entry appear whenever there are findings, even when every
    // finding is allowed and no line follows.
    plan_.add_text("Findings of sakit check", line_style::heading, "findings");
    contents_.push_back({"Findings of sakit check", "findings", 0});
    plan_.blank();
    for (const finding& f : findings_) {
      if (f.allowed) continue;
      // Only the message is made Latin-1; the file name and rule are used as they are.
      std::string text = f.file + ":" + std::to_string(f.line) + ": " +
                         (f.level == severity::error ? "error: " : "warning: ") +
                         latin1(f.message) + " [" + f.rule + "]";
      bool first = true;
      for (const std::string& l : wrapped(text)) {
        text_line line{l, line_style::body, {}};
        // Only a finding's first line links, over its whole text, and only when its diagram is in
        // the project.
        if (first && !f.diagram.empty() && p_.find(f.diagram) >= 0) {
          line.links.push_back({0, l.size(), diagram_key(f.diagram)});
        }
        plan_.add(line);
        first = false;
      }
    }
  }
}

// Called after write shifts places, so page numbers are final. The heading and the blank are the
// two lines write adds to its count. Each line is exactly 92 columns with the page number flush
// right. Example: for page "12", room is 89; a longer text is cut to 86 characters plus "...",
// then padded to 90 and followed by "12". A key without a place gets no number, and link later
// drops its link.
std::vector<text_line> document_writer::contents_lines() const {
  std::vector<text_line> lines;
  lines.push_back({"Contents", line_style::heading, {}});
  lines.push_back({"", line_style::body, {}});
  for (const contents_entry& c : contents_) {
    auto at = plan_.places.find(c.key);
    std::string page = at == plan_.places.end() ? "" : std::to_string(at->second.page);
    std::string text = std::string(static_cast<std::size_t>(c.depth) * 2, ' ') + c.text;
    std::size_t room = kColumns - page.size() - 1;
    if (text.size() > room) text = text.substr(0, room - 3) + "...";
    text += std::string(room - text.size() + 1, ' ') + page;
    lines.push_back({text, line_style::body, {{0, text.size(), c.key}}});
  }
  return lines;
}

void document_writer::link(int page, double llx, double lly, double urx, double ury,
                           const std::string& key) {
  // A key with no place gives no link.
  auto at = plan_.places.find(key);
  if (at == plan_.places.end()) return;
  links_.push_back({page, llx, lly, urx, ury, at->second.page, at->second.top});
}

// A rectangle of a diagram page's user space (x to the right, y up, the
// frame from (0, 0) to (11000, -8000)) linked in the page's default space.
// The prologue sets a landscape diagram page up so: turned a quarter, the
// frame's corner at the margin, the frame and its two captions scaled to
// fit 720 by 540 points and centred across.
void document_writer::diagram_link(int page, double x0, double y0, double x1, double y1,
                                   const std::string& key) {
  // The 8000-unit frame plus two 320-unit captions plus 169.5 × 0.4 make about 8707.8 units.
  // Height bounds the scale at 540 / 8707.8 ≈ 0.0620, so the 11000-unit width spans about 682 pt
  // and across is about 18.9.
  const double area_width = 11000, area_height = 8000 + 2 * 320 + 169.5 * 0.4;
  const double scale = std::min(720 / area_width, 540 / area_height);
  const double across = (720 - area_width * scale) / 2;
  // The axes swap for the quarter turn: user y, negative inside the frame, gives page x, and user
  // x gives page y. Example: the corner (0, 0) lands at (36, about 54.9) and (11000, -8000) at
  // about (532, 737).
  auto page_x = [&](double user_y) { return 36 - scale * user_y; };
  auto page_y = [&](double user_x) { return 36 + across + scale * user_x; };
  // min and max keep the lower left corner below the upper right, whichever order the corners
  // arrive in.
  link(page, std::min(page_x(y0), page_x(y1)), std::min(page_y(x0), page_y(x1)),
       std::max(page_x(y0), page_x(y1)), std::max(page_y(x0), page_y(x1)), key);
}

void document_writer::emit_title_page(std::string& out) const {
  int processes = 0;
  // Counts only the processes of ordered diagrams, so context_only diagrams are left out;
  // minispecs are counted over the whole project.
  for (int i : order_) {
    processes += static_cast<int>(p_.diagrams[static_cast<std::size_t>(i)].objects_of('P').size());
  }
  int entries = 0;
  if (p_.has_dictionary) {
    // Rewinds the shared dictionary cursor and walks it to the end.
    entry_rewind();
    for (const dict_entry* e = entry_current(); e; e = entry_advance()) ++entries;
  }
  // initmatrix restores default points for this page, so 306 is the middle of the 612 pt width.
  // The title is made Latin-1; the date is not.
  out += "gsave initmatrix\ndoc.heading\n" + ps_text(latin1(settings_.title)) +
         " 306 560 doc.centre\n/Helvetica-Doc findfont 11 scalefont setfont\n" +
         ps_text("Analysis document") + " 306 530 doc.centre\n" + ps_text(settings_.date) +
         " 306 500 doc.centre\n";
  std::string counts[] = {std::to_string(order_.size()) + " diagrams",
                          std::to_string(processes) + " processes",
                          std::to_string(p_.minispecs.size()) + " minispecs",
                          std::to_string(entries) + " dictionary entries"};
  int y = 440;
  for (const std::string& c : counts) {
    out += ps_text(c) + " 306 " + std::to_string(y) + " doc.centre\n";
    y -= 16;
  }
  // The title page is always first, so its folio is fixed at 1.
  out += "doc.small (1) 306 30 doc.centre\nshowpage grestore\n";
}

void document_writer::emit_text_page(document_page& out, const planned_page& page, int number) {
  // Lines step 11 pt down from 738; an empty line draws nothing but still takes its step.
  int y = kPageTop;
  for (const text_line& line : page.lines) {
    text_face face = line.style == line_style::heading      ? text_face::heading
                     : line.style == line_style::subheading ? text_face::subheading
                                                            : text_face::body;
    if (!line.text.empty()) out.texts.push_back({face, kLeft, static_cast<double>(y), line.text});
    for (const span_link& l : line.links) {
      // Each span becomes a box from 3 pt below to 9 pt above the baseline, at 5.4 pt a column.
      // Example: columns 13 to 16 of the first line give x 124.2 to 140.4 and y 735 to 747.
      link(number, kLeft + kCharWidth * static_cast<double>(l.from), y - 3,
           kLeft + kCharWidth * static_cast<double>(l.to), y + 9, l.target);
    }
    y -= kLineHeight;
  }
  std::string folio = std::to_string(number);
  // The folio is centred on 306 by its digit count: page 12 starts at 306 - 4.448 = 301.552.
  out.texts.push_back({text_face::small,
                       306 - kSmallDigitWidth * static_cast<double>(folio.size()) / 2, 30, folio});
}

// Resets the shared DFD state and reads the diagram's file text from memory into it. It draws the
// frame and contents into a memory stream, then links processes, named flows and the parent from
// those same lists before freeing them. If either memory stream cannot be opened, the page keeps
// only what was already written.
void document_writer::emit_diagram_page(std::string& out, const planned_page& page, int number) {
  const project_diagram& d = p_.diagrams[static_cast<std::size_t>(page.diagram)];
  const std::string& file = diagram_files_.at(d.number);
  dfd_state_reset();
  FILE* in = fmemopen(const_cast<char*>(file.data()), file.size(), "r");
  if (in == nullptr) return;
  int read_error = 0;
  read_dfd_file(in, read_error);
  std::fclose(in);
  char* text = nullptr;
  std::size_t size = 0;
  FILE* drawn = open_memstream(&text, &size);
  if (drawn == nullptr) return;
  write_frame(drawn);
  // The context diagram is drawn under the number "-1".
  draw_page_contents(drawn, d.is_context() ? "-1" : d.number.c_str(), dfd_title);
  std::fclose(drawn);
  out.append(text, size);
  std::free(text);
  // A process leads to its child diagram, or to its minispec.
  for (const dfd_object* p = process_list; p; p = p->next) {
    // Example: process 3 on "0.2" leads to diagram "0.2.3" when that page exists, or else to
    // minispec 3 of "0.2". A process on the context diagram looks for diagram "0". When neither
    // target exists, the link is dropped.
    std::string child = d.is_context() ? "0" : d.number + "." + std::to_string(p->number);
    std::string key = plan_.places.count(diagram_key(child)) ? diagram_key(child)
                                                             : minispec_key(d.number, p->number);
    // Uses the circle's bounding square; object y is negated to reach the user space, where y runs
    // up.
    diagram_link(number, p->x - p->radius, -p->y - p->radius, p->x + p->radius, -p->y + p->radius,
                 key);
  }
  // A flow's name leads to its dictionary entry.
  for (const dfd_object* f = flow_list; f && p_.has_dictionary; f = f->next) {
    // Flows missing an end or a name get no link.
    if (f->source == nullptr || f->destination == nullptr || f->name[0] == '\0') continue;
    const dict_entry* e = find_entry(dictionary_form(f->name).c_str());
    if (e == nullptr) continue;
    int x = flow_name_midpoint(f->destination->x, f->source->x) + f->name_offset_x;
    int y = flow_name_midpoint(f->destination->y, f->source->y) + f->name_offset_y;
    std::vector<std::string> lines = split_name(f->name, kFlowNameLimit);
    // The name's box is centred on the flow's midpoint plus the name offset, and padded by 40
    // units on each side.
    double half_w = widest_line(lines) / 2.0 + 40;
    double half_h = static_cast<double>(lines.size()) * kNameLeading / 2.0 + 40;
    diagram_link(number, x - half_w, -y - half_h, x + half_w, -y + half_h, entry_key(e));
  }
  // A child page leads up to its parent, from its number under the frame.
  std::string parent;
  int process = -1;
  if (parent_of(d.number, parent, process)) {
    diagram_link(number, 4700, -kFrameHeight - 320 - 160, 6300, -kFrameHeight - 320 + 200,
                 diagram_key(parent));
  }
  // The page number's face must not stay for the next page's names.
  out += "gsave namefont 120 scalefont setfont (" + std::to_string(number) +
         ") dup stringwidth pop " + std::to_string(kFrameWidth) + " exch sub " +
         std::to_string(-kFrameHeight) + " 320 3 mul sub moveto show grestore\n";
  // showpage resets the graphics state, so the gsave and grestore around it keep the current
  // state.
  out += "\ngsave showpage grestore\n";
  // Empties the shared lists so the next diagram is read from scratch.
  free_object_lists();
}

// Entries whose key has no place are left out; titles become UTF-8 for the PDF's Unicode strings.
void document_writer::make_outline(analysis_pages& document) const {
  for (const contents_entry& c : contents_) {
    auto at = plan_.places.find(c.key);
    if (at == plan_.places.end()) continue;
    document.outline.push_back({utf8_text(c.text), c.depth, at->second.page, at->second.top});
  }
}

analysis_pages document_writer::write() {
  model m = model_of(p_);
  // Every model diagram's file is written before planning; emit_diagram_page reads these back by
  // number.
  for (const model_diagram& md : m.diagrams) diagram_files_[md.number] = write_diagram_file(md, "");
  plan_.add_title_page();
  plan_body();
  // The contents go after the title page: what they push on is renumbered.
  int contents_pages = static_cast<int>((contents_.size() + 2 + kLinesPerPage - 1) / kLinesPerPage);
  for (auto& [key, at] : plan_.places) at.page += contents_pages;
  std::vector<text_line> contents = contents_lines();
  std::vector<planned_page> pages;
  // plan_.pages[0] is the title page, added first; the contents pages follow it, then the rest of
  // the body.
  pages.push_back(plan_.pages.front());
  for (std::size_t i = 0; i < contents.size(); i += kLinesPerPage) {
    planned_page page;
    for (std::size_t j = i; j < contents.size() && j < i + kLinesPerPage; ++j) {
      page.lines.push_back(contents[j]);
    }
    pages.push_back(page);
  }
  pages.insert(pages.end(), plan_.pages.begin() + 1, plan_.pages.end());

  analysis_pages document;
  document.title = utf8_text(settings_.title);
  // The save in the head is matched by the restore in the tail, and every part built by postscript
  // repeats both.
  document.head = "%!PS-Adobe-2.0\n%%Title: " + latin1(settings_.title) +
                  "\n%%Creator: sakit doc\n%%EndComments\n" +
                  "/PORTRAIT 1 def\n/LANDSCAPE 0 def\n/orientation LANDSCAPE def\nsave\n" +
                  settings_.prologue + "\n" + kDocumentProcedures;
  use_drawing_scale();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    document_page page;
    bool diagram = pages[i].diagram >= 0;
    // Only drawn pages carry PostScript and a %%Page comment; a text page leaves postscript empty,
    // so postscript() adds nothing for it.
    if (pages[i].title || diagram) {
      page.postscript = "%%Page: " + std::to_string(number) + " " + std::to_string(number) + "\n";
    }
    if (pages[i].title)
      emit_title_page(page.postscript);
    else if (diagram)
      emit_diagram_page(page.postscript, pages[i], number);
    else
      emit_text_page(page, pages[i], number);
    document.pages.push_back(std::move(page));
  }
  document.tail = "%%Trailer\nrestore\n";
  // Moved out, so links_ is left empty.
  document.links = std::move(links_);
  make_outline(document);
  return document;
}

}  // namespace

// Example: "0.2" comes before "0.10" because parts compare as numbers, 2 < 10. When every shared
// part is equal, the shorter string comes first, so "0.1" comes before "0.1.2". Equal strings are
// not before each other, which stable_sort needs.
bool leveled_before(const std::string& a, const std::string& b) {
  if (a == b) return false;
  if (a == "-1") return true;
  if (b == "-1") return false;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t ei = a.find('.', i), ej = b.find('.', j);
    if (ei == std::string::npos) ei = a.size();
    if (ej == std::string::npos) ej = b.size();
    long x = std::strtol(a.substr(i, ei - i).c_str(), nullptr, 10);
    long y = std::strtol(b.substr(j, ej - j).c_str(), nullptr, 10);
    if (x != y) return x < y;
    i = ei + 1;
    j = ej + 1;
  }
  return a.size() < b.size();
}

// Pages count from 0 here; to is clipped to the page count, and text pages add nothing.
std::string analysis_pages::postscript(std::size_t from, std::size_t to) const {
  std::string out = head;
  for (std::size_t i = from; i < to && i < pages.size(); ++i) out += pages[i].postscript;
  return out + tail;
}

analysis_pages analysis_document(const project& p, const std::vector<finding>& findings,
                                 const document_settings& settings) {
  // A fresh writer for each document.
  document_writer writer(p, findings, settings);
  return writer.write();
}
