// What a step of a sakit command came to, as a value. Steps print nothing:
// they hand back the exit status they ask for and the lines the user is to
// read, and the command prints them (`stops`) and decides.
#pragma once

#include <string>
#include <vector>

struct outcome {
  // The exit status the command ends with when it stops here: 0 done (or
  // going on), 1 the input has errors, 2 it could not be done.
  int status = 0;
  // The command has done all it was asked (--help) although `status` is 0.
  bool finished = false;
  // For the user, a line each: warnings and notes when the command goes on,
  // the reasons when it stops; the answer itself when it finished.
  std::vector<std::string> lines;

  bool goes_on() const { return status == 0 && !finished; }
  // Adds a line; for chaining where a step has one thing to say.
  outcome& say(std::string line) {
    lines.push_back(std::move(line));
    return *this;
  }
  // Takes over what a later step said, and its status when it stops.
  outcome& then(outcome later);
};

// An outcome that stops the command with `status`, saying `line`.
outcome stopped(int status, std::string line);

// Shows one line on the diagnostic error stream at once: for a note while a
// step waits.
void tell(const std::string& line);

// Prints the outcome's lines (a finished command's answer on standard
// output, everything else on the diagnostic error stream); true when the
// command ends here, with `o.status`.
bool stops(const outcome& o);
