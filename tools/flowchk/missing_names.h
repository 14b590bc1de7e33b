// FLOWCHK's list of diagram names the dictionary lacks: one node per
// occurrence, the newest first, each with its own copy of the name. When
// memory runs out the notice is printed once, flushed so it stands before the
// lists; a name without a node is dropped, a node without its copy prints
// "(null)".
#pragma once

#include <cstdio>

void record_missing(const char* name);
void print_missing(FILE* out);
// Empties the list (for tests; the program keeps it to the end).
void forget_missing();
