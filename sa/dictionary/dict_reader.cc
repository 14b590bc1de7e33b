#include "sa/dictionary/dict_reader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/token_lookahead.h"
#include "sa/platform/streams.h"

int dict_entry_count = 0;
int dict_error_count = 0;

void dict_reader_reset() {
  dict_entry_count = 0;
  dict_error_count = 0;
}

namespace {

// What a parsed construct is, for the grammar's shape rules (an option never
// directly inside a choice or option, an iteration never directly inside an
// iteration) and for the alias rule of a single-name definition.
enum class form { reference, addition, iteration, choice, option };

struct construct {
  form kind;
  def_node* node;
  dict_entry* reference;  // the named entry, for a reference
};

class parser {
 public:
  parser(text_reader& in, dict_reading* kept) : tokens_(in, names_ignore_case()), kept_(kept) {}
  int run();

 private:
  enum class outcome { ok, error, overflow };

  const scanned_token& token() { return tokens_.front(); }
  void advance() {
    tokens_.advance();
    if (token().sets_got) set_got(token().got);
  }
  void set_got(const char* text) {
    std::size_t i = 0;  // "Unknown", "Number" or a character: all fit
    for (; i + 1 < sizeof got_ && text[i]; ++i) got_[i] = text[i];
    got_[i] = '\0';
  }
  bool fail();
  bool overflow();
  bool open_nesting();

  bool parse_entry();
  bool parse_term(construct& out);
  bool parse_addition_rest(construct& first);
  bool parse_iteration(construct& out);
  bool parse_choice(construct& out);
  bool parse_option(construct& out);
  bool parse_inner(construct& out, form forbidden);
  bool finish_definition(construct& def);

  // A name token's text with its lookup hash, kept after the token is gone
  // (in place: reading takes no memory beyond what the store builds).
  struct name_ref {
    char text[kMaxDictTokenText + 1];
    std::uint16_t size;
    std::uint64_t hash;
    dict_entry* found;  // what the batch's lookup found, or none
  };
  name_ref take_name() {
    name_ref r;
    std::memcpy(r.text, token().name, token().name_size + 1u);
    r.size = token().name_size;
    r.hash = token().hash;
    r.found = tokens_.front_entry();
    return r;
  }
  dict_entry* find(const name_ref& name) {
    return name.found ? name.found : find_entry_hashed(name.text, name.hash);
  }

  dict_entry* lookup_or_create(const name_ref& name);
  construct reference_to(const name_ref& name);
  void link_lhs_name(const name_ref& name);
  void apply_definition(const construct& def);
  void apply_keyword(def_kind marker);
  void report_redefinition();
  void entry_done();

  token_lookahead tokens_;
  char got_[8] = "Unknown";  // a character, "Number" or "Unknown"
  const char* expected_ = "Definable name";
  outcome outcome_ = outcome::ok;
  int nesting_ = 0;
  bool first_entry_done_ = false;
  dict_entry* defined_ = nullptr;  // E, the entry of the first lhs name
  int entry_line_ = 0;             // where E's entry began
  dict_reading* kept_;
  // For a kept reading: where each definition was given, so that a
  // redefinition can name the one that stands.
  std::unordered_map<const dict_entry*, int> defined_on_;
  void note_definition() {
    if (kept_ == nullptr) return;
    try {
      if (defined_on_.emplace(defined_, entry_line_).second)
        kept_->definitions.emplace_back(defined_, entry_line_);
    } catch (const std::bad_alloc&) {
      // Without memory the message names no first definition; that is all.
    }
  }

  // Prints a problem's message and keeps it when asked to.
  void report(bool syntax, const char* text) {
    std::fputs(text, diag_err());
    if (kept_ == nullptr) return;
    std::string kept = text;
    if (!kept.empty() && kept.back() == '\n') kept.pop_back();
    kept_->problems.push_back({token().line, syntax, kept, "", -1});
  }
  void syntax_problem(const char* what) {
    char text[600];
    int n = std::snprintf(text, sizeof text, "%s about line %d: ", what, token().line);
    if (n < 0) n = 0;
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "Expected %s; Got %s\n",
                  expected_, got_);
    report(true, text);
  }
};

bool parser::fail() {
  syntax_problem("syntax error");
  outcome_ = outcome::error;
  if (kept_ != nullptr && defined_ != nullptr) {
    try {
      kept_->dropped.push_back({defined_, entry_line_, token().line});
    } catch (const std::bad_alloc&) {
      // Without memory the entry's follow-on findings are not held back.
    }
  }
  return false;
}

bool parser::overflow() {
  syntax_problem("yacc stack overflow");
  outcome_ = outcome::overflow;
  return false;
}

bool parser::open_nesting() {
  if (nesting_ >= kMaxDictNesting) return overflow();
  ++nesting_;
  return true;
}

void parser::entry_done() {
  if (!first_entry_done_) {
    first_entry_done_ = true;
    dict_entry_count = 1;
    set_got("Unknown");
  } else {
    ++dict_entry_count;
  }
  expected_ = "Definable name";
}

dict_entry* parser::lookup_or_create(const name_ref& name) {
  if (dict_entry* e = find(name)) return e;
  return new_named_entry({name.text, name.size}, name.hash);
}

construct parser::reference_to(const name_ref& name) {
  dict_entry* entry = find(name);
  if (entry == nullptr) {
    entry = new_named_entry({name.text, name.size}, name.hash);
    if (kept_ && entry) kept_->first_references.emplace_back(entry, token().line);
  }
  if (entry) return {form::reference, &entry->reference, entry};
  // Without memory for the entry the reference stays an empty Name node.
  return {form::reference, new_def_node(DEF_NAME), nullptr};
}

void parser::report_redefinition() {
  char text[kMaxDictTokenText + 100];
  std::snprintf(text, sizeof text, "semantic error: Redefinition of %s about line %d ignored\n",
                defined_ ? defined_->name : "", token().line);
  report(false, text);
  ++dict_error_count;
  if (kept_ == nullptr || defined_ == nullptr) return;
  // The definition that stands: the entry's own, else its alias group's.
  const dict_entry* owner = defined_;
  if (owner->def.kind == def_kind::none && owner->alias) {
    for (const dict_entry* m = owner->alias->first_member; m; m = m->next_member) {
      if (m->def.kind != def_kind::none) {
        owner = m;
        break;
      }
    }
  }
  dict_problem& kept = kept_->problems.back();
  kept.name = defined_->name;
  auto found = defined_on_.find(owner);
  if (found != defined_on_.end()) kept.first_line = found->second;
}

// A further lhs name N of the entry E: N joins E's alias group unless both
// already carry a definition.
void parser::link_lhs_name(const name_ref& name) {
  dict_entry* existing = find(name);
  if (existing && effective_definition(defined_).kind != def_kind::none &&
      effective_definition(existing).kind != def_kind::none) {
    report_redefinition();
    return;
  }
  dict_entry* n = existing ? existing : lookup_or_create(name);
  if (defined_ == nullptr || n == nullptr) return;
  if (defined_->alias == nullptr && add_to_alias_group(defined_, nullptr) == nullptr) return;
  add_to_alias_group(n, defined_->alias);
}

void parser::apply_definition(const construct& def) {
  if (defined_ == nullptr) return;
  if (def.kind == form::reference) {
    if (def.reference == nullptr) return;
    if (effective_definition(defined_).kind != def_kind::none &&
        effective_definition(def.reference).kind != def_kind::none) {
      report_redefinition();
      return;
    }
    if (defined_->alias == nullptr && add_to_alias_group(defined_, nullptr) == nullptr) return;
    add_to_alias_group(def.reference, defined_->alias);
    return;
  }
  if (effective_definition(defined_).kind != def_kind::none) {
    report_redefinition();
    return;
  }
  if (def.node) {
    set_definition(defined_, {def_kind::node, def.node});
    note_definition();
  }
}

void parser::apply_keyword(def_kind marker) {
  if (defined_ == nullptr) return;
  if (effective_definition(defined_).kind != def_kind::none) {
    report_redefinition();
    return;
  }
  set_definition(defined_, {marker, nullptr});
  note_definition();
}

bool parser::parse_entry() {
  if (token().type != dict_token::name) return fail();
  name_ref first = take_name();
  expected_ = "Operator (e.g., =, +)";
  advance();
  if (token().type != dict_token::equals) return fail();
  expected_ = "Definition";
  defined_ = lookup_or_create(first);
  entry_line_ = token().line;
  advance();
  for (;;) {
    switch (token().type) {
      case dict_token::name: {
        name_ref name = take_name();
        expected_ = "Operator (e.g., =, +)";
        advance();
        if (token().type == dict_token::equals) {
          expected_ = "Definition";
          link_lhs_name(name);
          advance();
          continue;
        }
        expected_ = ".";
        construct def = reference_to(name);
        if (token().type == dict_token::plus && !parse_addition_rest(def)) return false;
        return finish_definition(def);
      }
      case dict_token::tbd:
      case dict_token::primitive: {
        def_kind marker = token().type == dict_token::tbd ? def_kind::tbd : def_kind::primitive;
        expected_ = ".";
        advance();
        if (token().type != dict_token::dot) return fail();
        apply_keyword(marker);
        entry_done();
        return true;
      }
      case dict_token::number:
      case dict_token::open_brace:
      case dict_token::open_bracket:
      case dict_token::open_paren: {
        construct def;
        if (!parse_term(def)) return false;
        if (token().type == dict_token::plus && !parse_addition_rest(def)) return false;
        return finish_definition(def);
      }
      default:
        return fail();
    }
  }
}

bool parser::finish_definition(construct& def) {
  expected_ = ".";
  if (token().type != dict_token::dot) return fail();
  apply_definition(def);
  entry_done();
  return true;
}

// The current token is "+" after the first term `first`; on return `first`
// holds the whole addition.
bool parser::parse_addition_rest(construct& first) {
  def_node* addition = new_def_node(DEF_ADDITION);
  add_child(addition, first.node);
  while (token().type == dict_token::plus) {
    expected_ = "Name";
    advance();
    construct term;
    if (!parse_term(term)) return false;
    add_child(addition, term.node);
    expected_ = ".";
  }
  first = {form::addition, addition, nullptr};
  return true;
}

bool parser::parse_term(construct& out) {
  switch (token().type) {
    case dict_token::name:
      expected_ = ".";
      out = reference_to(take_name());
      advance();
      return true;
    case dict_token::number:
    case dict_token::open_brace:
      return parse_iteration(out);
    case dict_token::open_bracket:
      return parse_choice(out);
    case dict_token::open_paren:
      return parse_option(out);
    default:
      return fail();
  }
}

// An iteration body or an alternative: an addition, or a single term that is
// not of the `forbidden` form.
bool parser::parse_inner(construct& out, form forbidden) {
  if (!parse_term(out)) return false;
  if (token().type == dict_token::plus) return parse_addition_rest(out);
  if (out.kind == forbidden) return fail();
  return true;
}

bool parser::parse_iteration(construct& out) {
  std::int16_t lower = 0;
  if (token().type == dict_token::number) {
    lower = token().number;
    advance();
  }
  if (token().type != dict_token::open_brace) return fail();
  if (!open_nesting()) return false;
  expected_ = "Definition";
  advance();
  construct body;
  if (!parse_inner(body, form::iteration)) return false;
  expected_ = "}";
  if (token().type != dict_token::close_brace) return fail();
  advance();
  std::int16_t upper = 0;
  if (token().type == dict_token::number) {
    upper = token().number;
    advance();
  }
  --nesting_;
  expected_ = ".";
  def_node* node = new_def_node(DEF_ITERATION);
  if (node) {
    node->lower = lower;
    node->upper = upper;
  }
  out = {form::iteration, add_child(node, body.node), nullptr};
  return true;
}

bool parser::parse_choice(construct& out) {
  if (!open_nesting()) return false;
  expected_ = "Definition";
  advance();
  def_node* choice = new_def_node(DEF_CHOICE);
  construct alternative;
  if (!parse_inner(alternative, form::option)) return false;
  add_child(choice, alternative.node);
  expected_ = "|";
  if (token().type != dict_token::bar) return fail();
  while (token().type == dict_token::bar) {
    expected_ = "Definition";
    advance();
    if (!parse_inner(alternative, form::option)) return false;
    add_child(choice, alternative.node);
    expected_ = ".";
  }
  expected_ = "]";
  if (token().type != dict_token::close_bracket) return fail();
  advance();
  --nesting_;
  expected_ = ".";
  out = {form::choice, choice, nullptr};
  return true;
}

bool parser::parse_option(construct& out) {
  if (!open_nesting()) return false;
  expected_ = "Name";
  advance();
  construct alternative;
  if (!parse_inner(alternative, form::option)) return false;
  expected_ = ")";
  if (token().type != dict_token::close_paren) return fail();
  advance();
  --nesting_;
  expected_ = ".";
  def_node* option = new_def_node(DEF_OPTIONAL);
  out = {form::option, add_child(option, alternative.node), nullptr};
  return true;
}

int parser::run() {
  if (token().sets_got) set_got(token().got);
  if (token().type == dict_token::end) {
    fail();
    return 1;
  }
  for (;;) {
    outcome_ = outcome::ok;
    nesting_ = 0;
    defined_ = nullptr;
    if (!parse_entry()) {
      if (outcome_ == outcome::overflow) return 1;
      // Recovery: drop tokens up to the next "."; that "." ends the
      // erroneous entry.
      while (token().type != dict_token::dot) {
        if (token().type == dict_token::end) return 1;
        advance();
      }
      entry_done();
      ++dict_error_count;
    }
    advance();
    if (token().type == dict_token::end) return 0;
  }
}

}  // namespace

int read_dictionary(text_reader& in) { return read_dictionary(in, nullptr); }

int read_dictionary(text_reader& in, dict_reading* problems) {
  // The parser takes its memory when it is made and none while it reads;
  // without that memory nothing can be read.
  try {
    parser p(in, problems);
    return p.run();
  } catch (const std::bad_alloc&) {
    report_store_out_of_memory();
    return 1;
  }
}
