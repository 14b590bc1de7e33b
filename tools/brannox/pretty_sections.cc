/*
 * Lays out the dictionary as five headed sections: defined entries with their definitions, TBD
 * entries, primitives, undefined names as comment lines, and alias groups. section_of gives each
 * entry one section bit or none. It serves as the sort's classifier and feeds section_map, and
 * each formatter checks it again before writing. The alias section walks the alias groups rather
 * than the order.
 */
#include "tools/brannox/pretty_sections.h"

#include <cstring>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_writer.h"
#include "tools/brannox/section_blocks.h"

namespace {

// "b = TBD." ends at column 9, so 31 blanks bring its alias comment to column 40.
constexpr int kAliasCommentColumn = 40;

// "* Alias for " and the name as it is, except that "*" and "\" get a
// backslash so the comment ends where it should.
void put_alias_comment(formatted_writer& w, const char* name) {
  w.put_unbroken_name("* Alias for ", name, formatted_writer::name_escapes::comment);
}

// The first member of the entry's group when that is another entry.
const dict_entry* alias_leader(const dict_entry* e) {
  if (e->alias == nullptr || e->alias->first_member == nullptr) return nullptr;
  const dict_entry* first = e->alias->first_member;
  // Null for the group's first member, so only the other members name it in an alias comment.
  return first == e ? nullptr : first;
}

void put_entry_name(formatted_writer& w, const dict_entry* e) {
  // The sort stores the size when the name needs no backslash and fits 16 bits; zero leaves
  // put_name to measure and escape it.
  if (e->reference.plain_name_size)
    w.put_plain_name(e->name, e->reference.plain_name_size);
  else
    w.put_name(e->name);
}

void write_definition(formatted_writer& w, const def_node* node) {
  if (node == nullptr) return;
  // Each node narrows the margin so that its wrapped lines start under it; the saved margin is
  // restored for the parent's later children.
  int saved_margin = w.margin();
  switch (node->kind) {
    case DEF_ADDITION:
      w.set_margin(w.column());
      for (int i = 0; i < node->child_count; ++i) {
        if (i) w.put_plain(" + ");
        write_definition(w, node->children[i].node);
      }
      break;
    case DEF_ITERATION:
      // Two columns on, past the opening sign; set_margin keeps the outer margin when fewer than
      // 11 columns would remain.
      w.set_margin(w.column() + 2);
      if (node->child_count != 1) {
        w.put_plain(" {  BAD VALUE  }");
        break;
      }
      // A bound of 0 is not written, as in "{ item }".
      if (node->lower != 0) w.put_bound(node->lower);
      w.put_plain("{ ");
      write_definition(w, node->children[0].node);
      w.put_plain(" }");
      if (node->upper != 0) w.put_bound(node->upper);
      break;
    case DEF_CHOICE:
      w.set_margin(w.column() + 2);
      w.put_plain("[ ");
      for (int i = 0; i < node->child_count; ++i) {
        if (i) w.put_plain(" | ");
        write_definition(w, node->children[i].node);
      }
      w.put_plain(" ]");
      break;
    case DEF_OPTIONAL:
      w.set_margin(w.column() + 2);
      if (node->child_count != 1) {
        w.put_plain(" (  BAD VALUE  )");
        break;
      }
      w.put_plain("( ");
      write_definition(w, node->children[0].node);
      w.put_plain(" )");
      break;
    case DEF_NAME:
      if (node->child_count == 1 && node->children[0].entry)
        put_entry_name(w, node->children[0].entry);
      break;
    default:
      break;
  }
  w.set_margin(saved_margin);
}

enum : std::uint8_t { kDefined = 1, kTbd = 2, kPrimitive = 4, kUndefined = 8 };

// The one place that says which section an entry belongs to (none for an
// alias without a definition of its own, which the alias section lists).
std::uint8_t section_of(const dict_entry* e) {
  switch (e->def.kind) {
    case def_kind::node:
      return kDefined;
    case def_kind::tbd:
      return kTbd;
    case def_kind::primitive:
      return kPrimitive;
    case def_kind::none:
      break;
  }
  // Without a definition, a member of an alias group appears only in the alias section.
  return e->alias == nullptr ? kUndefined : 0;
}

// Each of these writes one entry if it belongs to its section. Every entry
// starts and ends at the left margin, so entries can be laid out apart.
void format_lvalue(formatted_writer& w, const dict_entry* e) {
  if (section_of(e) != kDefined) return;
  put_entry_name(w, e);
  w.put_plain(" =");
  if (const dict_entry* first = alias_leader(e)) {
    // After "a =" the column is 4 and the tab reaches 9; after the comment's line end, the tab
    // reaches 9 again for the definition.
    w.tab();
    put_alias_comment(w, first->name);
    w.new_line();
  }
  w.tab();
  write_definition(w, e->def.node);
  w.put_char('.');
  w.new_line();
}

void format_tbd(formatted_writer& w, const dict_entry* e) {
  if (section_of(e) != kTbd) return;
  put_entry_name(w, e);
  w.put_plain(" = TBD.");
  if (const dict_entry* first = alias_leader(e)) {
    // 12 is the length of "* Alias for ": with limit 81, a name of up to 28 bytes gets its comment
    // on the same line.
    if (static_cast<int>(std::strlen(first->name)) + kAliasCommentColumn + 12 < w.right_limit()) {
      w.indent_to(kAliasCommentColumn);
    } else {
      w.new_line();
      w.tab();
    }
    put_alias_comment(w, first->name);
  }
  w.new_line();
}

void format_primitive(formatted_writer& w, const dict_entry* e) {
  if (section_of(e) != kPrimitive) return;
  put_entry_name(w, e);
  w.put_plain(" = PRIMITIVE.");
  w.new_line();
}

void format_undefined(formatted_writer& w, const dict_entry* e) {
  if (section_of(e) != kUndefined) return;
  // Written whole, so the line stays one comment when read back.
  w.put_unbroken_name("* ", e->name, formatted_writer::name_escapes::dictionary, " = UNDEFINED.");
  w.new_line();
}

void write_aliases(formatted_writer& w) {
  int saved_margin = w.margin();
  group_rewind();
  for (alias_group* g = group_current(); g; g = group_advance()) {
    if (g->member_count < 2) continue;
    for (const dict_entry* m = g->first_member; m; m = m->next_member) {
      put_entry_name(w, m);
      if (m->next_member) {
        w.put_plain(" = ");
        // Later members that wrap line up after the first member's " = ".
        if (m == g->first_member) w.set_margin(w.column());
      } else {
        w.put_char('.');
        // Restored before the line end, so new_line indents the next group to the outer margin.
        w.set_margin(saved_margin);
        w.new_line();
      }
    }
  }
}

}  // namespace

// Each formatter checks the entry's section itself, so a wrong section writes nothing.
void write_entry(formatted_writer& w, const dict_entry* e, pretty_section section) {
  switch (section) {
    case pretty_section::defined:
      format_lvalue(w, e);
      break;
    case pretty_section::tbd:
      format_tbd(w, e);
      break;
    case pretty_section::primitive:
      format_primitive(w, e);
      break;
    case pretty_section::undefined:
      format_undefined(w, e);
      break;
  }
}

entry_order sort_for_sections() { return sort_entries(section_of); }

void write_sections(formatted_writer& w, const entry_order& order) {
  section_map map(order, section_of);
  w.put_text("\n***LVALUES***\n\n");
  write_section(w, order, map, kDefined, format_lvalue);
  w.put_text("\n***TBDS***\n\n");
  write_section(w, order, map, kTbd, format_tbd);
  w.put_text("\n***PRIMITIVES***\n\n");
  write_section(w, order, map, kPrimitive, format_primitive);
  w.put_text("\n***UNDEFINED ITEMS***\n\n");
  write_section(w, order, map, kUndefined, format_undefined);
  w.put_text("\n***ALIASES***\n\n");
  write_aliases(w);
}
