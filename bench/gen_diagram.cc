/*
 * Builds a diagram text line by line from a Mersenne Twister seeded with `seed`, so equal
 * arguments give equal text. The first loop writes, for each number 1..per_kind, a process,
 * external, store and two kinds of point with random positions; the second writes flows, control
 * flows and descriptions that name those objects by number.
 */
#include "bench/gen_diagram.h"

#include <random>

std::string generate_diagram(int per_kind, unsigned seed) {
  std::mt19937 rng(seed);
  auto coord = [&](int limit) {
    // Coordinates fall in 200..limit-201, e.g. 200..10799 for 11000, keeping 200 units clear of
    // each edge.
    return std::to_string(200 + static_cast<int>(rng() % static_cast<unsigned>(limit - 400)));
  };
  auto pick = [&](int n) {
    return std::to_string(1 + static_cast<int>(rng() % static_cast<unsigned>(n)));
  };
  std::string out = "T,Generated diagram\n";
  for (int i = 1; i <= per_kind; ++i) {
    std::string n = std::to_string(i);
    out += "P" + n + ",Process number " + n + "," + coord(11000) + "," + coord(8000) + ",300\n";
    out += "E" + n + ",External " + n + "," + coord(11000) + "," + coord(8000) + ",400,200\n";
    out += "S" + n + ",Store " + n + "," + coord(11000) + "," + coord(8000) + ",500,150," +
           std::to_string(i % 3) + "\n";
    out += "B" + n + "," + coord(11000) + "," + coord(8000) + "\n";
    out += "R" + n + "," + coord(11000) + "," + coord(8000) + "\n";
  }
  // Flows and control flows refer to numbers 1..min(per_kind, 255).
  int limit = per_kind < 255 ? per_kind : 255;
  for (int i = 1; i <= per_kind; ++i) {
    std::string n = std::to_string(i);
    out += "F" + n + ",flow name " + n + ",P" + pick(limit) + ",E" + pick(limit) + "," +
           std::to_string(i % 3) + ",10,-20,R" + pick(limit) + ",R" + pick(limit) + "\n";
    out += "C" + n + ",signal " + n + ",S" + pick(limit) + ",P" + pick(limit) + ",0,0,0\n";
    out += "D" + n + ",Description " + n + "," + coord(11000) + "," + coord(8000) + "\n";
  }
  return out;
}
