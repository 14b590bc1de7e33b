// A plain text picture of the diagram in memory, so tests can assert the
// lists and the title in one comparison. One line per object, lists in the
// release order: "P1 |name| (x,y) r=.." and so on; then "title |...|".
#pragma once

#include <string>

std::string dump_diagram();
