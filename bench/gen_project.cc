// Writes a large analysis project into the current directory: a dictionary of
// DICT_ENTRIES entries and DIAGRAMS diagram files (0, 0.1 .. 0.50, 0.1.1 ..)
// whose flows and stores use dictionary names and NEW_NAMES names the
// dictionary lacks, each new name met in two diagrams.
//
//   gen_project DICT_ENTRIES DIAGRAMS NEW_NAMES
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "sa/numbers/sautil.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_project DICT_ENTRIES DIAGRAMS NEW_NAMES\n");
    return 2;
  }
  long entries = std::atol(argv[1]);
  int diagrams = std::atoi(argv[2]);
  long new_names = std::atol(argv[3]);
  std::mt19937_64 rng(7);

  {
    std::ofstream dict("data.dct");
    for (long i = 0; i < entries; ++i) {
      dict << "data item " << i << " = ";
      if (i % 5 == 0)
        dict << "TBD.\n";
      else if (i % 5 == 1)
        dict << "PRIMITIVE.\n";
      else
        dict << "data item " << rng() % entries << " + { data item " << rng() % entries << " }.\n";
    }
  }

  long names_per_diagram = (2 * new_names + diagrams - 1) / diagrams + 20;
  long next_new = 0;
  int made = 0;
  for (int a = -1; a <= 50 && made < diagrams; ++a) {
    for (int b = -1; b <= 50 && made < diagrams; ++b) {
      if (a < 0 && b >= 0) break;
      std::string number = "0";
      if (a >= 0) number += "." + std::to_string(a + 1 > 50 ? 50 : a + 1);
      if (b >= 0) number += "." + std::to_string(b + 1 > 50 ? 50 : b + 1);
      if ((a >= 0 && a + 1 > 50) || (b >= 0 && b + 1 > 50)) continue;
      std::ofstream dfd(dfd_file_name(number.c_str()));
      dfd << "T,Diagram " << number << "\n";
      for (int p = 1; p <= 10; ++p)
        dfd << "P" << p << ",Process " << p << "," << p * 1000 << ",2000,400\n";
      for (int s = 1; s <= 10; ++s) {
        dfd << "S" << s << ",data item " << rng() % entries << "," << s * 1000
            << ",6000,400,150,0\n";
      }
      for (long f = 1; f <= names_per_diagram && f < 250; ++f) {
        std::string name;
        if (f <= names_per_diagram - 20 && next_new < 2 * new_names) {
          name = "new item " + std::to_string(next_new++ / 2);  // each new name twice
        } else {
          name = "data item " + std::to_string(rng() % entries);
        }
        dfd << "F" << f << "," << name << ",P" << 1 + f % 10 << ",P" << 1 + (f + 3) % 10
            << ",0,0,0\n";
      }
      ++made;
    }
  }
  std::printf("%d diagrams, %ld dictionary entries, %ld new names\n", made, entries, next_new / 2);
  return 0;
}
