#include "tools/brannox/section_blocks.h"

#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"

namespace {

constexpr std::size_t kEntryAhead = 16;
constexpr std::size_t kDefinitionAhead = 10;
constexpr std::size_t kPartsAhead = 6;
constexpr std::size_t kNamesAhead = 3;

// Asks for the parts of a definition's top node; a part that names an entry
// is the entry's own reference node, so this asks for the entry and its
// name as well.
void prefetch_parts(const def_node* node) {
  for (int i = 0; i < node->child_count; ++i) {
    const char* part = reinterpret_cast<const char*>(node->children[i].node);
    __builtin_prefetch(part);
    __builtin_prefetch(part + 64);
  }
}

// Asks for the entries a definition names.
void prefetch_names(const def_node* node) {
  if (node == nullptr) return;
  for (int i = 0; i < node->child_count; ++i) {
    if (node->kind == DEF_NAME)
      prefetch_entry_and_name(node->children[i].entry);
    else
      prefetch_names(node->children[i].node);
  }
}

// Entries of the section among positions of the order, gathered a block at a
// time so that the writer can look some entries ahead.
constexpr std::size_t kBlock = 1024;

// Writes the section's entries among the positions [begin, end) of the order.
void write_range(formatted_writer& w, dict_entry* const* entries, const std::uint8_t* bits,
                 std::uint8_t bit, std::size_t begin, std::size_t end, entry_formatter format) {
  const dict_entry* members[kBlock];
  while (begin < end) {
    std::size_t count = 0;
    for (; begin < end && count < kBlock; ++begin) {
      if (bits == nullptr || (bits[begin] & bit)) members[count++] = entries[begin];
    }
    // Ahead of the entry it writes, the writer asks for entries, their
    // definitions, the definitions' parts and the names these refer to.
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kEntryAhead < count) prefetch_entry_and_name(members[i + kEntryAhead]);
      if (i + kDefinitionAhead < count) {
        const dict_entry* soon = members[i + kDefinitionAhead];
        if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
      }
      if (i + kPartsAhead < count) {
        const dict_entry* soon = members[i + kPartsAhead];
        if (soon->def.kind == def_kind::node && soon->def.node->kind != DEF_NAME)
          prefetch_parts(soon->def.node);
      }
      if (i + kNamesAhead < count) {
        const dict_entry* soon = members[i + kNamesAhead];
        if (soon->def.kind == def_kind::node) prefetch_names(soon->def.node);
      }
      format(w, members[i]);
    }
  }
}

}  // namespace

section_map::section_map(const entry_order& order, section_classifier classify) {
  bits_ = order.classes();
  dict_entry* const* entries = order.array();
  std::size_t n = order.size();
  if (bits_ != nullptr || entries == nullptr || n == 0) return;
  own_bits_ = static_cast<std::uint8_t*>(sa_alloc(n));
  if (own_bits_ == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kEntryAhead < n) __builtin_prefetch(entries[i + kEntryAhead]);
    own_bits_[i] = classify(entries[i]);
  }
  bits_ = own_bits_;
}

section_map::~section_map() { sa_free(own_bits_); }

void write_section(formatted_writer& w, const entry_order& order, const section_map& map,
                   std::uint8_t bit, entry_formatter format) {
  dict_entry* const* entries = order.array();
  if (entries == nullptr) {  // no memory for the sorted order: list order
    entry_rewind();
    for (dict_entry* e = entry_current(); e; e = entry_advance()) format(w, e);
    return;
  }
  write_range(w, entries, map.bits(), bit, 0, order.size(), format);
}
