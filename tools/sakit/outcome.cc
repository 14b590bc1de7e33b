/*
 * Merges and prints step outcomes. `then` appends a later step's lines and takes its status only
 * when it stops; `stops` prints the lines and says whether to end.
 */
#include "tools/sakit/outcome.h"

#include <cstdio>

#include "sa/platform/streams.h"

outcome& outcome::then(outcome later) {
  for (std::string& l : later.lines) lines.push_back(std::move(l));
  if (!later.goes_on()) {
    status = later.status;
    finished = later.finished;
  }
  return *this;
}

outcome stopped(int status, std::string line) {
  outcome o;
  o.status = status;
  o.lines.push_back(std::move(line));
  return o;
}

void tell(const std::string& line) {
  std::fprintf(diag_err(), "%s\n", line.c_str());
  std::fflush(diag_err());
}

bool stops(const outcome& o) {
  // Only a finished outcome with status 0 prints to standard output; everything else goes to the
  // diagnostic error stream.
  FILE* to = o.finished && o.status == 0 ? diag_out() : diag_err();
  for (const std::string& l : o.lines) std::fprintf(to, "%s\n", l.c_str());
  return !o.goes_on();
}
