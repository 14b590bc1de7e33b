// The page every drawing of the kit is made on, in diagram units: the frame
// that diagram files, TOLVEX, the SVG writer and the layout share (x to the
// right; y downwards in files, upwards once TOLVEX negates it), and the
// placement rules of the names drawn on it. Header only, with no
// dependencies, so that the diagram reader can use it too.
#pragma once

#include <cstdint>

constexpr int kFrameWidth = 11000;
constexpr int kFrameHeight = 8000;
constexpr int kFrameCentreX = kFrameWidth / 2;

// True for a point on the frame or inside it: where a diagram file may place
// a shape, and where a drawing's every box must lie.
constexpr bool inside_frame(double x, double y) {
  return x >= 0 && x <= kFrameWidth && y >= 0 && y <= kFrameHeight;
}
constexpr bool box_inside_frame(double x0, double y0, double x1, double y1) {
  return inside_frame(x0, y0) && inside_frame(x1, y1);
}

// The point halfway between a flow's two ends, as TOLVEX rounds it in 16-bit
// arithmetic; the flow's name sits there, moved by its name offset.
constexpr std::int16_t flow_name_midpoint(int a, int b) {
  return static_cast<std::int16_t>(static_cast<std::int16_t>(a + b + 1) / 2);
}

// The width a note's text may take: from its left end to the frame's edge.
constexpr int note_name_limit(int x) { return static_cast<std::int16_t>(kFrameWidth - x); }
