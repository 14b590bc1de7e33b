#include "sa/model/model.h"

namespace {

// Processes are named by their number, the others by their id.
bool named_by(const model_object& o, const std::string& id) {
  if (o.is_flow() || o.kind == model_kind::note) return false;
  return o.id == id;
}

}  // namespace

model_object* model_diagram::find(const std::string& id) {
  for (model_object& o : objects) {
    if (named_by(o, id)) return &o;
  }
  return nullptr;
}

const model_object* model_diagram::find(const std::string& id) const {
  for (const model_object& o : objects) {
    if (named_by(o, id)) return &o;
  }
  return nullptr;
}

char file_letter(model_kind kind) {
  switch (kind) {
    case model_kind::process:
      return 'P';
    case model_kind::external:
      return 'E';
    case model_kind::store:
      return 'S';
    case model_kind::boundary:
      return 'B';
    case model_kind::splitter:
      return 'R';
    case model_kind::note:
      return 'D';
    case model_kind::flow:
      return 'F';
    case model_kind::control:
      return 'C';
  }
  return '?';
}

namespace {

struct keyword_entry {
  model_kind kind;
  const char* word;
};
constexpr keyword_entry kKeywords[] = {
    {model_kind::process, "process"},   {model_kind::external, "external"},
    {model_kind::store, "store"},       {model_kind::boundary, "boundary"},
    {model_kind::splitter, "splitter"}, {model_kind::note, "note"},
    {model_kind::flow, "flow"},         {model_kind::control, "control"},
};

}  // namespace

const char* keyword_of(model_kind kind) {
  for (const keyword_entry& k : kKeywords) {
    if (k.kind == kind) return k.word;
  }
  return "";
}

bool kind_of_keyword(const std::string& word, model_kind& kind) {
  for (const keyword_entry& k : kKeywords) {
    if (word == k.word) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

bool kind_of_letter(char letter, model_kind& kind) {
  for (const keyword_entry& k : kKeywords) {
    if (file_letter(k.kind) == letter) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}
