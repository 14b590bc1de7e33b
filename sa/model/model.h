// A project written as text (a .sa file): its diagrams with their objects
// and flows, in the order the text gives them, and whatever geometry the text
// states. `sakit layout` fills in the rest and writes diagram files; `sakit
// text` makes a model from diagram files, every geometry stated.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class model_kind { process, external, store, boundary, splitter, note, flow, control };

struct model_point {
  int x = 0;
  int y = 0;
};

struct model_object {
  model_kind kind = model_kind::process;
  int line = 0;      // where the text states it, for messages
  int column = 1;    // the column of its keyword
  std::string id;    // processes: their number as text; flows and notes: may be empty
  std::string name;  // empty for boundary points and splitters
  int number = -1;   // the number in the diagram file, once assigned
  std::optional<model_point> at;
  std::optional<int> radius;        // processes
  std::optional<model_point> size;  // externals and stores: width, height
  int lines = 0;                    // stores: the file's double-line value
  // Flows and control flows: their ends and route points (object ids), the
  // file's bidirectional value, the name offset.
  std::string from, to;
  std::vector<std::string> via;
  int arrows = 0;
  std::optional<model_point> label;
  // Processes: the minispec written under the statement ("| " lines), each
  // line without its bar, and the line of the first.
  std::vector<std::string> minispec;
  int minispec_line = 0;
  int minispec_column = 0;  // where the first line's text starts
  // Where the text names the ends, the route points and the id, for messages.
  int from_column = 0, to_column = 0, id_column = 0, name_column = 0;
  int at_column = 0;  // where its `at` clause begins, when it has one
  std::vector<int> via_columns;

  bool is_flow() const { return kind == model_kind::flow || kind == model_kind::control; }
  // A process, an external or a store: what a drawing keeps apart.
  bool is_shape() const {
    return kind == model_kind::process || kind == model_kind::external || kind == model_kind::store;
  }
};

struct model_diagram {
  int line = 0;
  std::string number;  // "-1", "0", "0.3.12"
  std::optional<std::string> title;
  std::vector<model_object> objects;

  // The object of an id (processes by number), or none.
  model_object* find(const std::string& id);
  const model_object* find(const std::string& id) const;
};

struct model {
  std::vector<model_diagram> diagrams;
};

// The letter of an object kind in a diagram file: P, E, S, B, R, D, F, C.
char file_letter(model_kind kind);

// The kind of a diagram file's letter; false for a letter of no object.
bool kind_of_letter(char letter, model_kind& kind);

// The words of the model text for a flow's arrows and a store's lines, by
// the file's value: "->" 0, "<->" 1, "--" 2; "single" 0, "double" 1,
// "open" 2. Other values are written with `arrows N` and `lines N`.
inline constexpr const char* kArrowWords[3] = {"->", "<->", "--"};
inline constexpr const char* kStoreLineWords[3] = {"single", "double", "open"};
// The value of a word of one of those tables, or -1.
int value_of_word(const char* const (&words)[3], const std::string& word);

// The keyword of a kind's statements in the model text ("process",
// "boundary" ...), and the kind of a keyword (false when it is none).
const char* keyword_of(model_kind kind);
bool kind_of_keyword(const std::string& word, model_kind& kind);
