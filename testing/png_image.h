// Pictures for the drawing tests: a PNG file read into grey levels, and how
// far two pictures differ.
#pragma once

#include <string>
#include <vector>

struct grey_image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;  // row by row, 0 black to 255 white
};

// False when the file is no PNG that can be read.
bool read_png(const std::string& path, grey_image& image);

// The share (0 to 1) of pixels whose grey levels differ by more than
// `threshold`; 1 when the sizes differ.
double differing_share(const grey_image& a, const grey_image& b, int threshold = 64);
