// What `sakit rename` changes in each kind of project file, as edits of
// whole lines: every other byte of a file (comments, layout, order, line
// ends) stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A data name and the one it becomes. Names compare as the dictionary
// reader folds them (runs of blanks as one); letter case counts unless
// `ignore_case`. Both are in the file's encoding when the edits are made.
struct rename_request {
  std::string old_name;
  std::string new_name;
  bool ignore_case = false;
};

// A file's text after the rename, and how many names of data (flows,
// stores, dictionary entries and references) and mentions in prose changed.
struct renamed_text {
  std::string text;
  int names = 0;
  int mentions = 0;
};

// A model text: the names of flows, control flows and stores, and whole-word
// mentions in the minispec lines ("| ").
renamed_text rename_in_model(std::string_view text, const rename_request& r);

// A diagram file: the names of flows, control flows and stores.
renamed_text rename_in_diagram(std::string_view text, const rename_request& r);

// A minispec: whole-word mentions on one line (a capital at the start of a
// mention is kept).
renamed_text rename_in_minispec(std::string_view text, const rename_request& r);

// The dictionary: entries and every reference in definitions. With
// `drop_old_entry` an entry of the old name is removed instead (a merge into
// a name the dictionary defines already).
renamed_text rename_in_dictionary(std::string_view text, const rename_request& r,
                                  bool drop_old_entry = false);

// True when the dictionary has an entry of `name` (compared as `r` does).
bool dictionary_defines(std::string_view text, const std::string& name, const rename_request& r);

// True when the two names are one, as `r` compares them.
bool same_data_name(std::string_view a, std::string_view b, const rename_request& r);

// Lines [old_start, old_start + old_count) of the old text (from 0) that
// became `new_lines`.
struct line_hunk {
  int old_start = 0;
  int old_count = 0;
  std::vector<std::string> new_lines;
};
// Where a text and its renamed form differ, as hunks in order: the old text
// with each hunk's lines replaced is the new one.
std::vector<line_hunk> line_hunks(std::string_view before, std::string_view after);

// The hunks as a unified diff of `file` (three lines of context).
std::string unified_diff(const std::string& file, std::string_view before,
                         const std::vector<line_hunk>& hunks);

// The lines of a text, each without its line feed (a CR kept).
std::vector<std::string_view> text_lines(std::string_view text);
