#include "sa/model/model.h"

#include "sa/diagram/object_kinds.h"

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

namespace {

// The kinds in the order of the enumeration, by their file letter; every
// other name of a kind comes from the object lists' table.
constexpr char kLetters[] = {'P', 'E', 'S', 'B', 'R', 'D', 'F', 'C'};

}  // namespace

int value_of_word(const char* const (&words)[3], const std::string& word) {
  for (int i = 0; i < 3; ++i) {
    if (word == words[i]) return i;
  }
  return -1;
}

char file_letter(model_kind kind) { return kLetters[static_cast<int>(kind)]; }

bool kind_of_letter(char letter, model_kind& kind) {
  for (int k = 0; k < static_cast<int>(sizeof kLetters); ++k) {
    if (kLetters[k] == letter) {
      kind = static_cast<model_kind>(k);
      return true;
    }
  }
  return false;
}

const char* keyword_of(model_kind kind) {
  const object_kind_info* info = object_kind_of_letter(file_letter(kind));
  return info ? info->keyword : "";
}

bool kind_of_keyword(const std::string& word, model_kind& kind) {
  for (const object_kind_info& k : kObjectKinds) {
    if (word == k.keyword) return kind_of_letter(k.letter, kind);
  }
  return false;
}
