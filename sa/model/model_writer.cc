/*
 * Writes a model as the text the reader takes: a "diagram" line for each diagram, one line per
 * object in stored order, and each object's minispec lines behind "|". Flows, controls and notes
 * carry their id only when their kind is not numbered 1, 2, 3 in text order, because the reader
 * numbers them that way by itself. Every other object always writes its id.
 */
#include "sa/model/model_writer.h"

#include <map>

namespace {

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string point(const char* clause, const model_point& p) {
  return std::string(" ") + clause + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

// True when the objects of `kind` are numbered 1, 2, 3 ... in the order of
// the text: then their ids can be left out.
bool numbered_in_order(const model_diagram& d, model_kind kind) {
  // With F2 stated before F1, the first flow has 2 where 1 is expected, so ids are written.
  int expected = 1;
  for (const model_object& o : d.objects) {
    if (o.kind != kind) continue;
    if (o.number != expected++) return false;
  }
  return true;
}

void write_object(std::string& out, const model_object& o, bool with_id) {
  out += keyword_of(o.kind);
  if (o.is_flow() || o.kind == model_kind::note) {
    if (with_id) out += std::string(" ") + file_letter(o.kind) + std::to_string(o.number);
  } else {
    out += " " + o.id;
  }
  if (!o.name.empty() || o.is_shape() || o.is_flow() || o.kind == model_kind::note) {
    if (o.kind != model_kind::boundary && o.kind != model_kind::splitter)
      out += " " + quoted(o.name);
  }
  if (o.is_flow()) {
    // An arrows value outside 0 to 2 is written as the first arrow word plus an "arrows N" clause,
    // as in "0 -> E1 arrows 9".
    const char* arrow = o.arrows >= 0 && o.arrows <= 2 ? kArrowWords[o.arrows] : kArrowWords[0];
    out += " " + o.from + " " + arrow + " " + o.to;
    if (o.arrows < 0 || o.arrows > 2) out += " arrows " + std::to_string(o.arrows);
    if (!o.via.empty()) {
      out += " via";
      for (const std::string& r : o.via) out += " " + r;
    }
    if (o.label) out += point("label", *o.label);
  } else {
    if (o.kind == model_kind::store && o.lines != 0) {
      out += o.lines == 1 || o.lines == 2 ? std::string(" ") + kStoreLineWords[o.lines]
                                          : " lines " + std::to_string(o.lines);
    }
    if (o.at) out += point("at", *o.at);
    if (o.radius) out += " radius " + std::to_string(*o.radius);
    if (o.size) out += point("size", *o.size);
  }
  out += "\n";
  // An empty minispec line becomes a bare "|", with no trailing blank.
  for (const std::string& line : o.minispec) out += line.empty() ? "|\n" : "| " + line + "\n";
}

}  // namespace

std::string write_model(const model& m) {
  std::string out;
  for (std::size_t i = 0; i < m.diagrams.size(); ++i) {
    const model_diagram& d = m.diagrams[i];
    if (i) out += "\n";
    out += "diagram " + d.number;
    if (d.title) out += " " + quoted(*d.title);
    out += "\n";
    // Other kinds read false through operator[], but write_object writes their id anyway.
    std::map<model_kind, bool> ids;
    for (model_kind k : {model_kind::flow, model_kind::control, model_kind::note}) {
      ids[k] = !numbered_in_order(d, k);
    }
    for (const model_object& o : d.objects) write_object(out, o, ids[o.kind]);
  }
  return out;
}
