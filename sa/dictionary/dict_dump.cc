/*
 * Builds the text through the store's shared cursors: it rewinds and walks the entry cursor, then
 * the alias group cursor, so a caller's position in either cursor is lost. dump_node writes a
 * definition tree recursively in prefix notation.
 */
#include "sa/dictionary/dict_dump.h"

#include "sa/dictionary/dict_store.h"

namespace {

void dump_node(const def_node* n, std::string& out) {
  if (n == nullptr) {
    out += "<null>";
    return;
  }
  if (n->kind == DEF_NAME) {
    out += n->child_count == 1 && n->children[0].entry ? n->children[0].entry->name : "<none>";
    return;
  }
  switch (n->kind) {
    case DEF_ADDITION:
      out += "+(";
      break;
    case DEF_ITERATION:
      // Writes the bounds of an iteration, for example "{0,3}(x)".
      out += "{" + std::to_string(n->lower) + "," + std::to_string(n->upper) + "}(";
      break;
    case DEF_CHOICE:
      out += "|(";
      break;
    case DEF_OPTIONAL:
      out += "?(";
      break;
    default:
      // A kind with no notation shows its number, for example "kind9(".
      out += "kind" + std::to_string(n->kind) + "(";
      break;
  }
  for (int i = 0; i < n->child_count; ++i) {
    if (i) out += ", ";
    dump_node(n->children[i].node, out);
  }
  out += ")";
}

}  // namespace

std::string dump_dictionary() {
  std::string out;
  entry_rewind();
  for (dict_entry* e = entry_current(); e; e = entry_advance()) {
    out += e->name ? e->name : "<noname>";
    out += ": ";
    switch (e->def.kind) {
      case def_kind::none:
        out += "-";
        break;
      case def_kind::tbd:
        out += "TBD";
        break;
      case def_kind::primitive:
        out += "PRIMITIVE";
        break;
      case def_kind::node:
        dump_node(e->def.node, out);
        break;
    }
    out += "\n";
  }
  group_rewind();
  for (alias_group* g = group_current(); g; g = group_advance()) {
    out += "group:";
    for (const dict_entry* m = g->first_member; m; m = m->next_member) {
      // The first member is preceded by a space and each later member by a comma and a space, for
      // example "group: a, b".
      out += m == g->first_member ? " " : ", ";
      out += m->name;
    }
    out += "\n";
  }
  return out;
}
