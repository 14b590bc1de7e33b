// Reading the model text (.sa): one statement per line, `#` to the end of
// the line a comment, names in double quotes (a backslash escapes a quote or
// a backslash) or a single bare word. The grammar is in sakit(5).
//
// Every error is reported, as "FILE:LINE:COLUMN: error: MESSAGE"; a model
// with errors is not to be used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sa/model/model.h"

struct model_error {
  int line = 0;
  int column = 0;
  std::string message;
};

// Reads `text` (UTF-8, or Latin-1 when it is not valid UTF-8; the model's
// names and titles come out in Latin-1); the errors come in the order of the
// text. Every object gets its number in its diagram file: per kind, an id of
// the kind's letter and a number (E3 for an external, F7 for a flow) keeps
// that number; processes keep theirs; every other object takes the lowest
// number free, in the order of the text. Diagram numbers come out in their
// canonical form ("00" is "0").
model read_model(std::string_view text, std::vector<model_error>& errors);

// "FILE:LINE:COLUMN: error: MESSAGE".
std::string format_error(const std::string& file, const model_error& e);
