#include "tools/sakit/pdf_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <utility>

namespace {

using handle = QPDFObjectHandle;

// [page /XYZ null top null]: the page, at `top` points from its foot, or
// the whole page when `top` is 0.
handle destination(const handle& page, int top) {
  return handle::newArray({page, handle::newName("/XYZ"), handle::newNull(),
                           top > 0 ? handle::newInteger(top) : handle::newNull(),
                           handle::newNull()});
}

std::string reference(const QPDFObjGen& object) {
  return std::to_string(object.getObj()) + " " + std::to_string(object.getGen()) + " R";
}

// The links added to the written file as an update of it, the PDF's own way
// to add objects to a finished file: written as text, about 100 bytes a
// link, where qpdf's objects held 2.6 KB a link until the file was written.
// The file must have a cross-reference table, not a stream.
void append_links(std::string& pdf, const std::vector<document_link>& links) {
  QPDF written;
  written.setSuppressWarnings(true);
  written.processMemoryFile("document", pdf.data(), pdf.size());
  const std::vector<handle>& pages = written.getAllPages();
  handle trailer = written.getTrailer();
  std::size_t table = pdf.rfind("startxref");
  if (table == std::string::npos) throw std::runtime_error("the written file has no startxref");
  long long previous = std::stoll(pdf.substr(table + 9, 24));

  long long next = trailer.getKey("/Size").getIntValue();
  std::vector<std::pair<long long, std::size_t>> offsets;  // object, where it starts
  std::vector<std::string> page_links(pages.size());
  std::string update;
  auto begin_object = [&](long long number, int generation) {
    offsets.emplace_back(number, pdf.size() + update.size());
    update += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  };
  for (const document_link& l : links) {
    if (l.page < 1 || l.target_page < 1 || static_cast<std::size_t>(l.page) > pages.size() ||
        static_cast<std::size_t>(l.target_page) > pages.size()) {
      continue;
    }
    page_links[static_cast<std::size_t>(l.page - 1)] += std::to_string(next) + " 0 R ";
    begin_object(next++, 0);
    // Whole points: a link is a place to click.
    update += "<< /Type /Annot /Subtype /Link /Rect [ " + std::to_string(std::lround(l.llx)) + " " +
              std::to_string(std::lround(l.lly)) + " " + std::to_string(std::lround(l.urx)) + " " +
              std::to_string(std::lround(l.ury)) + " ] /Border [ 0 0 0 ] /Dest [ " +
              reference(pages[static_cast<std::size_t>(l.target_page - 1)].getObjGen()) +
              " /XYZ null " + (l.top > 0 ? std::to_string(l.top) : "null") + " null ] >>\nendobj\n";
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (page_links[i].empty()) continue;
    handle page_object = pages[i];
    if (page_object.hasKey("/Annots"))
      throw std::runtime_error("a drawn page has links of its own");
    std::string page = page_object.unparseResolved();
    std::size_t end = page.rfind(">>");
    if (end == std::string::npos) throw std::runtime_error("a page is not a dictionary");
    QPDFObjGen object = pages[i].getObjGen();
    begin_object(object.getObj(), object.getGen());
    update += page.substr(0, end) + "/Annots [ " + page_links[i] + "] >>\nendobj\n";
  }

  std::sort(offsets.begin(), offsets.end());
  std::size_t table_at = pdf.size() + update.size();
  update += "xref\n";
  for (std::size_t run = 0; run < offsets.size();) {
    std::size_t end = run + 1;
    while (end < offsets.size() && offsets[end].first == offsets[end - 1].first + 1) ++end;
    update += std::to_string(offsets[run].first) + " " + std::to_string(end - run) + "\n";
    for (; run < end; ++run) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[run].second);
      update += entry;
    }
  }
  update += "trailer\n<< /Size " + std::to_string(next) + " /Root " +
            trailer.getKey("/Root").unparse() + " /Info " + trailer.getKey("/Info").unparse() +
            " /ID " + trailer.getKey("/ID").unparse() + " /Prev " + std::to_string(previous) +
            " >>\nstartxref\n" + std::to_string(table_at) + "\n%%EOF\n";
  pdf += update;
}

// The outline: top items open, deeper ones closed, as a reader expects of
// a long document.
void add_outline(QPDF& pdf, const std::vector<handle>& pages,
                 const std::vector<document_outline_item>& items) {
  if (items.empty()) return;
  handle root = pdf.makeIndirectObject(handle::newDictionary());
  root.replaceKey("/Type", handle::newName("/Outlines"));
  struct open_parent {
    handle node;
    handle last;  // its last child so far
    int children = 0;
    int depth = -1;
  };
  std::vector<open_parent> parents{{root, handle(), 0, -1}};
  int visible = 0;
  auto close_parent = [&]() {
    open_parent& p = parents.back();
    if (p.children > 0 && p.depth >= 0) {
      p.node.replaceKey("/Count", handle::newInteger(p.depth == 0 ? p.children : -p.children));
    }
    parents.pop_back();
  };
  for (const document_outline_item& item : items) {
    if (item.page < 1 || static_cast<std::size_t>(item.page) > pages.size()) continue;
    while (parents.size() > 1 && parents.back().depth >= item.depth) close_parent();
    open_parent& parent = parents.back();
    handle node = pdf.makeIndirectObject(handle::newDictionary());
    node.replaceKey("/Title", handle::newUnicodeString(item.title));
    node.replaceKey("/Parent", parent.node);
    node.replaceKey("/Dest", destination(pages[static_cast<std::size_t>(item.page - 1)], item.top));
    if (parent.children == 0) {
      parent.node.replaceKey("/First", node);
    } else {
      node.replaceKey("/Prev", parent.last);
      parent.last.replaceKey("/Next", node);
    }
    parent.node.replaceKey("/Last", node);
    parent.last = node;
    ++parent.children;
    // Shown when the outline opens: the top items and their children.
    if (parents.size() <= 2) ++visible;
    parents.push_back({node, handle(), 0, item.depth});
  }
  while (parents.size() > 1) close_parent();
  root.replaceKey("/Count", handle::newInteger(visible));
  pdf.getRoot().replaceKey("/Outlines", root);
  pdf.getRoot().replaceKey("/PageMode", handle::newName("/UseOutlines"));
}

// A PDF string of Latin-1 text: the bytes as they are, but for the three
// that would end the string early and those outside printable ASCII.
void append_pdf_string(std::string& out, const std::string& text) {
  out += '(';
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += ')';
}

const char* face_resource(text_face face) {
  switch (face) {
    case text_face::heading:
    case text_face::subheading:
      return "/HB";
    case text_face::small:
      return "/H";
    case text_face::body:
      break;
  }
  return "/C";
}

// The page's lines as a content stream: text in the standard faces, whose
// Windows encoding is ISO Latin-1 from 160 up and has a hyphen at 45.
std::string text_page_content(const document_page& page) {
  std::string out = "BT\n";
  char number[96];
  text_face face = text_face::body;
  bool face_set = false;
  for (const placed_text& t : page.texts) {
    if (!face_set || t.face != face) {
      std::snprintf(number, sizeof number, "%s %g Tf\n", face_resource(t.face), face_size(t.face));
      out += number;
      face = t.face;
      face_set = true;
    }
    std::snprintf(number, sizeof number, "1 0 0 1 %.2f %.2f Tm ", t.x, t.y);
    out += number;
    append_pdf_string(out, t.text);
    out += " Tj\n";
  }
  return out + "ET\n";
}

handle standard_font(const char* name) {
  handle font = handle::newDictionary();
  font.replaceKey("/Type", handle::newName("/Font"));
  font.replaceKey("/Subtype", handle::newName("/Type1"));
  font.replaceKey("/BaseFont", handle::newName(name));
  font.replaceKey("/Encoding", handle::newName("/WinAnsiEncoding"));
  return font;
}

handle text_page(QPDF& pdf, const document_page& page, const handle& resources) {
  handle p = handle::newDictionary();
  p.replaceKey("/Type", handle::newName("/Page"));
  p.replaceKey("/MediaBox", handle::newArray({handle::newInteger(0), handle::newInteger(0),
                                              handle::newInteger(612), handle::newInteger(792)}));
  p.replaceKey("/Resources", resources);
  handle contents = handle::newStream(&pdf, text_page_content(page));
  contents.replaceDict(handle::newDictionary());
  p.replaceKey("/Contents", contents);
  return pdf.makeIndirectObject(p);
}

std::string pdf_date(long long seconds) {
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

// The parts' pages and the pages of text in the document's order, with the
// outline and the document's information: the file's bytes in `pdf`, or an
// empty text when Ghostscript made other pages than the document has.
void join_parts(const std::vector<std::string>& part_files, const analysis_pages& document,
                std::optional<long long> dated, std::string& pdf) {
  QPDF whole;
  whole.emptyPDF();
  QPDFPageDocumentHelper whole_pages(whole);
  handle fonts = handle::newDictionary();
  fonts.replaceKey("/C", whole.makeIndirectObject(standard_font("/Courier")));
  fonts.replaceKey("/H", whole.makeIndirectObject(standard_font("/Helvetica")));
  fonts.replaceKey("/HB", whole.makeIndirectObject(standard_font("/Helvetica-Bold")));
  handle resources = handle::newDictionary();
  resources.replaceKey("/Font", fonts);
  resources = whole.makeIndirectObject(resources);
  // The parts' objects are copied as their pages are added, and read from
  // the parts until the whole is written.
  std::vector<std::unique_ptr<QPDF>> parts;
  std::vector<QPDFPageObjectHelper> drawn;
  std::size_t next_drawn = 0, next_part = 0;
  for (const document_page& page : document.pages) {
    if (page.postscript.empty()) {
      whole_pages.addPage(text_page(whole, page, resources), false);
      continue;
    }
    if (next_drawn == drawn.size()) {
      if (next_part == part_files.size()) break;
      auto part = std::make_unique<QPDF>();
      part->setSuppressWarnings(true);
      part->processFile(part_files[next_part++].c_str());
      drawn = QPDFPageDocumentHelper(*part).getAllPages();
      next_drawn = 0;
      parts.push_back(std::move(part));
      if (drawn.empty()) break;
    }
    whole_pages.addPage(drawn[next_drawn++], false);
  }
  const std::vector<handle>& pages = whole.getAllPages();
  if (pages.size() != document.pages.size() || next_drawn != drawn.size() ||
      next_part != part_files.size()) {
    pdf.clear();
    return;
  }
  add_outline(whole, pages, document.outline);
  handle info = whole.makeIndirectObject(handle::newDictionary());
  info.replaceKey("/Title", handle::newUnicodeString(document.title));
  info.replaceKey("/Creator", handle::newString("sakit doc"));
  if (dated) {
    info.replaceKey("/CreationDate", handle::newString(pdf_date(*dated)));
    info.replaceKey("/ModDate", handle::newString(pdf_date(*dated)));
  }
  whole.getTrailer().replaceKey("/Info", info);

  QPDFWriter writer(whole);
  writer.setOutputMemory();
  // The identifier from the content, not the clock: the same document
  // gives the same bytes.
  writer.setDeterministicID(true);
  // A cross-reference table, which the update with the links extends.
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.write();
  std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  pdf.assign(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

}  // namespace

outcome assemble_pdf(const std::vector<std::string>& part_files, const analysis_pages& document,
                     std::optional<long long> dated, std::string& pdf) {
  try {
    join_parts(part_files, document, dated, pdf);
    if (pdf.empty()) {
      return stopped(2, "sakit doc: Ghostscript made other pages than the document has");
    }
    append_links(pdf, document.links);
    return {};
  } catch (const std::exception& e) {
    return stopped(2, std::string("sakit doc: cannot join the typeset parts: ") + e.what());
  }
}
