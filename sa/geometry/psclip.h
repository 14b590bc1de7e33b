// Where a flow's path leaves the shape of the object it starts or ends at
// (PSCLIP), in the 16-bit arithmetic of diagram coordinates.
#pragma once

#include <cstdint>

struct dfd_object;

struct clip_point {
  std::int16_t x;
  std::int16_t y;
};

// The process outline scale: the radius is multiplied by numerator /
// denominator horizontally. 1/1 draws circles.
extern std::int16_t outline_numerator;
extern std::int16_t outline_denominator;

// The point where the line from the object's centre towards (tx, ty) leaves
// its outline: a circle for a process, a box for an external or store, the
// centre for anything else.
clip_point clip_to_outline(const dfd_object& object, std::int16_t tx, std::int16_t ty);

// The same for an object given by its file letter (P a circle, E and S a
// box, anything else its centre) and its geometry.
clip_point clip_to_shape(char letter, std::int16_t x, std::int16_t y, std::int16_t radius,
                         std::int16_t width, std::int16_t height, std::int16_t tx, std::int16_t ty);

clip_point clip_to_circle(std::int16_t cx, std::int16_t cy, std::int16_t r, std::int16_t tx,
                          std::int16_t ty);
clip_point clip_to_box(std::int16_t cx, std::int16_t cy, std::int16_t w, std::int16_t h,
                       std::int16_t tx, std::int16_t ty);

// Integer square root by the bit-pair method in 16-bit arithmetic: exact for
// every value below 2^28.
std::uint16_t isqrt32(std::uint32_t v);
// The exact integer square root of any 64-bit value.
std::uint64_t isqrt64(std::uint64_t v);
