/*
 * Decodes a PNG with libpng's simplified API into one grey byte per pixel and measures how many
 * pixels two images differ on.
 */
#include "testing/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

bool read_png(const std::string& path, grey_image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Setting the format before finish_read makes libpng convert colour or alpha to plain grey, and
  // PNG_IMAGE_SIZE then sizes the buffer for it.
  png.format = PNG_FORMAT_GRAY;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return false;
  }
  return true;
}

double differing_share(const grey_image& a, const grey_image& b, int threshold) {
  // An empty image also counts as wholly different; otherwise 3 of 100 pixels beyond the threshold
  // give 0.03.
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) > threshold) ++differing;
  }
  return double(differing) / double(a.pixels.size());
}
