/*
 * Finds where a line from a shape's centre towards a target point leaves a circle or box outline,
 * in 16-bit diagram coordinates. clip_to_outline and clip_to_shape pick the outline from an
 * object's kind or letter. clip_to_circle scales the radius by the shared outline_numerator and
 * outline_denominator, measures the direction in steps of 16 units and takes its length with
 * isqrt32 or isqrt64.
 */
#include "sa/geometry/psclip.h"

#include <cstdlib>

#include "sa/diagram/dfdutils.h"

std::int16_t outline_numerator = 1;
std::int16_t outline_denominator = 1;

std::uint16_t isqrt32(std::uint32_t v) {
  std::uint16_t root = 0;
  std::uint16_t remainder = 0;
  // The high 16 bits come first, two bits per step, so the root grows one bit at a time as in long
  // division.
  for (int word = 1; word >= 0; --word) {
    std::uint16_t bits = static_cast<std::uint16_t>(v >> (16 * word));
    for (int pair = 7; pair >= 0; --pair) {
      remainder = static_cast<std::uint16_t>(remainder * 4 + ((bits >> (2 * pair)) & 3));
      root = static_cast<std::uint16_t>(root * 2);
      if (remainder > static_cast<std::uint16_t>(2 * root)) {
        remainder = static_cast<std::uint16_t>(remainder - (2 * root + 1));
        root = static_cast<std::uint16_t>(root + 1);
      }
    }
  }
  return root;
}

std::uint64_t isqrt64(std::uint64_t v) {
  std::uint64_t root = 0;
  std::uint64_t bit = std::uint64_t{1} << 62;
  while (bit > v) bit >>= 2;
  while (bit) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The circle is reckoned in steps of 16 units. The sums of squares are
// formed in 64 bits and their root taken exactly, so the clip is right for
// every coordinate a diagram can hold; where the 16-bit method is exact
// (below 2^28) it is the one used.
clip_point clip_to_circle(std::int16_t cx, std::int16_t cy, std::int16_t r, std::int16_t tx,
                          std::int16_t ty) {
  std::int32_t rs = static_cast<std::int16_t>(static_cast<std::int32_t>(r) * outline_numerator /
                                              outline_denominator);
  std::int32_t r1 = static_cast<std::int16_t>((rs + 8) / 16);
  std::int32_t r2 = static_cast<std::int16_t>((r + 8) / 16);
  std::int32_t dx = tx - cx;
  std::int32_t dy = ty - cy;
  // A zero offset takes sign -1, so on that axis the result lands one unit below the centre.
  std::int32_t sx = dx > 0 ? 1 : -1;
  std::int32_t sy = dy > 0 ? 1 : -1;
  std::int64_t big_dx = (dx + 8 * sx) / 16;
  std::int64_t big_dy = (dy + 8 * sy) / 16;
  // With r = 160 (r1 = r2 = 10), dx = 320 and dy = 0, big_dx is 20 and big_dy is 0, so len = 200
  // and k = 100. The result is x = cx + 1 + 320 * 100 / 200 = cx + 161 and y = cy - 1.
  std::int64_t a = big_dy * r2;
  std::int64_t b = big_dx * r1;
  auto sum = static_cast<std::uint64_t>(a * a + b * b);
  std::int64_t len = sum < (std::uint64_t{1} << 28) ? isqrt32(static_cast<std::uint32_t>(sum))
                                                    : static_cast<std::int64_t>(isqrt64(sum));
  if (len == 0) return {cx, cy};  // no direction to go in
  std::int64_t k = static_cast<std::int64_t>(r2) * r1;
  return {static_cast<std::int16_t>(cx + sx + dx * k / len),
          static_cast<std::int16_t>(cy + sy + dy * k / len)};
}

clip_point clip_to_box(std::int16_t cx, std::int16_t cy, std::int16_t w, std::int16_t h,
                       std::int16_t tx, std::int16_t ty) {
  std::int64_t p = static_cast<std::int64_t>(tx - cx) * h;
  std::int64_t q = static_cast<std::int64_t>(ty - cy) * w;
  int sx = p >= 0 ? 1 : -1;
  int sy = q >= 0 ? 1 : -1;
  p = std::llabs(p);
  q = std::llabs(q);
  int step_x, step_y;
  // p and q compare |dx| * h with |dy| * w. The result is the middle of a side, or a corner when
  // neither exceeds twice the other. For example, w 100, h 50, dx 300, dy 50 give p 15000 and q
  // 5000, which picks the right side at (cx + 100, cy).
  if (2 * q < p) {
    step_x = sx;
    step_y = 0;
  } else if (2 * p > q) {
    step_x = sx;
    step_y = sy;
  } else {
    step_x = 0;
    step_y = sy;
  }
  return {static_cast<std::int16_t>(cx + step_x * w), static_cast<std::int16_t>(cy + step_y * h)};
}

clip_point clip_to_shape(char letter, std::int16_t x, std::int16_t y, std::int16_t radius,
                         std::int16_t width, std::int16_t height, std::int16_t tx,
                         std::int16_t ty) {
  switch (letter) {
    case 'P':
      return clip_to_circle(x, y, radius, tx, ty);
    case 'E':
    case 'S':
      return clip_to_box(x, y, width, height, tx, ty);
    default:
      return {x, y};
  }
}

clip_point clip_to_outline(const dfd_object& o, std::int16_t tx, std::int16_t ty) {
  char letter = o.kind == OBJ_PROCESS    ? 'P'
                : o.kind == OBJ_EXTERNAL ? 'E'
                : o.kind == OBJ_STORE    ? 'S'
                                         : 0;
  return clip_to_shape(letter, o.x, o.y, o.radius, o.width, o.height, tx, ty);
}
