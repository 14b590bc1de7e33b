// One diagram as its files hold it: its objects with the lines they came
// from, the reader's messages and the analyst's allowances. Read from a
// diagram file by the project loader, or made from a model's diagram without
// a file; the checks and the drawing metrics work on it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One object of a diagram, as the file names it (P3, E1, S2, F8 ...).
struct project_object {
  char letter = 0;  // P, E, S, B, R, F, C or D
  int number = 0;
  std::string name;
  int line = 0;
  int column = 0;        // in a model text: the statement's column (else 0)
  std::string model_id;  // in a model text: the analyst's own id ("BIL", "3")
  // Flows and control flows: the objects at their ends (indexes into the
  // diagram's objects) and whether they run both ways.
  int source = -1;
  int destination = -1;
  bool bidirectional = false;
  // The geometry as the reader scaled it (with the kit's scale, the file's
  // own values, but for negative coordinates and sizes): centre, radius of a
  // process, width and height of an external or store, a store's double line
  // value, a flow's file value of bidirectional, its name offset and its
  // route points (indexes).
  int x = 0, y = 0, radius = 0, width = 0, height = 0, double_line = 0;
  int arrows = 0;
  int label_x = 0, label_y = 0;
  std::vector<int> route;

  bool is_flow() const { return letter == 'F' || letter == 'C'; }
  // A process, an external or a store.
  bool is_shape() const { return letter == 'P' || letter == 'E' || letter == 'S'; }
  // "P3", "F8"; in a model text the analyst's id ("BIL"), processes by
  // their number.
  std::string id() const {
    if (!model_id.empty()) return model_id;
    return letter + std::to_string(number);
  }
};

// A problem the diagram reader reported about one diagram, at the line of
// the object it was reading; `object` when that object was entered.
struct reader_message {
  int line = 1;
  int object = -1;  // the object it names, when that was read
  std::string text;
};

// A finding allowed on purpose, as a comment in the analyst's file: in a
// diagram file "* sakit: allow RULE OBJECT -- reason" (OBJECT as the file
// names it, F7), in the model text "# sakit: allow RULE -- reason" on the
// line before the object's statement.
struct allowance {
  std::string rule;
  std::string object;  // the object's id
  std::string reason;
  int line = 0;  // the comment's line in its file
};

// Reads an allowance from the text of a comment after its comment mark:
// "sakit: allow RULE [OBJECT] [-- reason]", "allow" a word of its own. False
// when it is none. The rule is not checked here: an allowance of a rule sakit
// does not have is a finding of its own.
bool parse_allowance(std::string_view comment, allowance& a, bool with_object);

struct project_diagram {
  std::string file;    // as on disk: "0.DFD", "03C.DFD", "-.DFD"
  std::string number;  // as the tools write it: "-1", "0", "0.3.12"
  std::string title;
  std::vector<project_object> objects;
  std::vector<reader_message> reader_messages;
  std::uint16_t reader_flags = 0;  // the reader's problem flags (DFD_DUPLICATE ...)
  int parent = -1;                 // index of the parent diagram in the project, or -1
  int parent_process = -1;         // index of the parent process among its objects, or -1
  // Read only as the parent of a diagram of the arguments: its own rules are
  // not checked.
  bool context_only = false;
  std::vector<allowance> allowances;

  bool is_context() const { return number == "-1"; }
  // The diagram's objects of one letter, as indexes.
  std::vector<int> objects_of(char letter) const;
  // The store a flow runs to or from (its source when both ends are
  // stores), as an index, or -1.
  int store_end(const project_object& flow) const;
  // The data a flow carries: its name, or for an unnamed flow to or from a
  // store the store's name (it carries the store's records).
  std::string carried_name(const project_object& flow) const;
};

struct model_diagram;
// A diagram of a model as a project diagram, as if read from its diagram
// file (no file is read or written): its objects at their statements' lines
// with the analyst's ids, and the allowances of the statements' comments.
project_diagram diagram_of_model(const model_diagram& md, const std::string& file,
                                 const std::map<int, std::vector<allowance>>& allowed = {});

// The allowances of a model text: "# sakit: allow RULE -- reason" on the
// line before a statement, by the statement's line.
std::map<int, std::vector<allowance>> model_allowances(std::string_view text);
