// Points, boxes and segments of the drawing plane in diagram units, for
// measuring where lines and names fall (the layout's name pass, the drawing
// metrics). Header only.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

struct plane_point {
  double x, y;
};

struct plane_box {
  double x0, y0, x1, y1;
  bool meets(const plane_box& r) const { return x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1; }
};

// The distance from p to the segment from a to b.
inline double distance_to_segment(plane_point p, plane_point a, plane_point b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  // Not std::hypot: it guards against overflow no diagram's numbers reach,
  // and name placement asks for this distance millions of times.
  double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// True when the segment from a to b enters the box (Liang-Barsky clipping).
inline bool segment_meets_box(plane_point a, plane_point b, const plane_box& r) {
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// The distance from a box to the segment from a to b: 0 when the segment
// enters it, else the least of the corners' distances to the segment and
// the segment's ends' distances to the box.
inline double box_distance_to_segment(const plane_box& r, plane_point a, plane_point b) {
  if (segment_meets_box(a, b, r)) return 0;
  double d = std::min(
      std::min(distance_to_segment({r.x0, r.y0}, a, b), distance_to_segment({r.x1, r.y0}, a, b)),
      std::min(distance_to_segment({r.x0, r.y1}, a, b), distance_to_segment({r.x1, r.y1}, a, b)));
  for (plane_point e : {a, b}) {
    double ex = e.x - std::clamp(e.x, r.x0, r.x1), ey = e.y - std::clamp(e.y, r.y0, r.y1);
    d = std::min(d, std::sqrt(ex * ex + ey * ey));
  }
  return d;
}

// True when the segments a-b and c-d cross properly: each passes strictly
// between the ends of the other (touching, or sharing an end, is no crossing).
inline bool segments_cross(plane_point a, plane_point b, plane_point c, plane_point d) {
  auto side = [](plane_point p, plane_point q, plane_point r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}
