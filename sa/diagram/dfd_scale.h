// The coordinate scale of diagram files, in the 16-bit arithmetic the
// drawings depend on: products and sums in 32 bits, division truncating
// toward zero, results kept as 16 bits.
#pragma once

#include <cstdint>

#include "sa/diagram/dfd_reader.h"
#include "sa/geometry/page.h"

inline std::int16_t scale_value(std::int16_t v, std::int16_t lo, std::int16_t hi, std::int32_t full,
                                bool symmetric) {
  std::int32_t half = full / 2;
  std::int32_t product = static_cast<std::int32_t>(static_cast<std::int16_t>(hi - lo)) * v;
  std::int32_t sum = (symmetric && v <= 0) ? product - half : product + half;
  return static_cast<std::int16_t>(sum / full);
}

// x coordinates, radii and widths.
inline std::int16_t scale_x(std::int16_t v) {
  return scale_value(v, x_scale_min, x_scale_max, kFrameWidth, false);
}
// y coordinates and heights.
inline std::int16_t scale_y(std::int16_t v) {
  return scale_value(v, y_scale_min, y_scale_max, kFrameHeight, false);
}
// A flow's name offsets round symmetrically.
inline std::int16_t scale_offset_x(std::int16_t v) {
  return scale_value(v, x_scale_min, x_scale_max, kFrameWidth, true);
}
inline std::int16_t scale_offset_y(std::int16_t v) {
  return scale_value(v, y_scale_min, y_scale_max, kFrameHeight, true);
}
