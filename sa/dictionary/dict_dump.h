// A plain text picture of the whole dictionary store, so tests can assert a
// state in one comparison. One line per entry in entry order,
// "name: <definition>" with "-" for none, "TBD", "PRIMITIVE", or the tree;
// then one line per alias group, "group: a, b, c".
// Tree notation: +(x, y) addition, {lo,hi}(x) iteration, |(x, y) choice,
// ?(x) option, and the bare name for a Name node.
#pragma once

#include <string>

std::string dump_dictionary();
