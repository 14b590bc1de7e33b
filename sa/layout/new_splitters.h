// The splitters the layout adds to a diagram (bends, fans, kept routes): one
// way to number them and to name them, as the diagram file names them.
#pragma once

#include <set>

#include "sa/model/model.h"

class new_splitters {
 public:
  // Numbers after those of the splitters `d` holds now, or (without a
  // diagram) after those given to take().
  new_splitters() = default;
  explicit new_splitters(const model_diagram& d);

  // A splitter at `at` with the lowest number no splitter has, its id the
  // file's ("R7"); the number is taken from then on.
  model_object make(model_point at);
  // False once a new one would need a number past what a diagram file holds.
  bool room_left();
  // A number that is the diagram's already (the model's own splitter).
  void take(int number) { taken_.insert(number); }

 private:
  std::set<int> taken_;
  int next_ = 1;
};
