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

// Walks the positions of one section's entries in the order.
class member_cursor {
 public:
  member_cursor(const std::uint8_t* bits, std::size_t count, std::uint8_t bit)
      : bits_(bits), count_(count), bit_(bit) {
    skip();
  }
  bool done() const { return at_ >= count_; }
  std::size_t position() const { return at_; }
  void advance() {
    ++at_;
    skip();
  }
  // A copy `steps` entries further on.
  member_cursor ahead(std::size_t steps) const {
    member_cursor c = *this;
    for (std::size_t i = 0; i < steps && !c.done(); ++i) c.advance();
    return c;
  }

 private:
  void skip() {
    if (bits_ == nullptr) return;
    while (at_ < count_ && !(bits_[at_] & bit_)) ++at_;
  }
  const std::uint8_t* bits_;
  std::size_t count_;
  std::uint8_t bit_;
  std::size_t at_ = 0;
};

}  // namespace

section_map::section_map(const entry_order& order, section_classifier classify) {
  dict_entry* const* entries = order.array();
  std::size_t n = order.size();
  if (entries == nullptr || n == 0) return;
  bits_ = static_cast<std::uint8_t*>(sa_alloc(n));
  if (bits_ == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kEntryAhead < n) __builtin_prefetch(entries[i + kEntryAhead]);
    bits_[i] = classify(entries[i]);
  }
}

section_map::~section_map() { sa_free(bits_); }

void write_section(formatted_writer& w, const entry_order& order, const section_map& map,
                   std::uint8_t bit, entry_formatter format) {
  dict_entry* const* entries = order.array();
  if (entries == nullptr) {  // no memory for the sorted order: list order
    entry_rewind();
    for (dict_entry* e = entry_current(); e; e = entry_advance()) format(w, e);
    return;
  }
  // Cursors over the section's entries: the entry to write, and others ahead
  // of it that ask for the entry, its definition, the definition's parts and
  // the names it refers to.
  std::size_t n = order.size();
  member_cursor writing(map.bits(), n, bit);
  member_cursor entry = writing.ahead(kEntryAhead);
  member_cursor definition = writing.ahead(kDefinitionAhead);
  member_cursor parts = writing.ahead(kPartsAhead);
  member_cursor names = writing.ahead(kNamesAhead);
  for (; !writing.done(); writing.advance()) {
    if (!entry.done()) {
      __builtin_prefetch(entries[entry.position()]);
      entry.advance();
    }
    if (!definition.done()) {
      const dict_entry* soon = entries[definition.position()];
      if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
      definition.advance();
    }
    if (!parts.done()) {
      const dict_entry* soon = entries[parts.position()];
      if (soon->def.kind == def_kind::node && soon->def.node->kind != DEF_NAME)
        prefetch_parts(soon->def.node);
      parts.advance();
    }
    if (!names.done()) {
      const dict_entry* soon = entries[names.position()];
      if (soon->def.kind == def_kind::node) prefetch_names(soon->def.node);
      names.advance();
    }
    format(w, entries[writing.position()]);
  }
}
