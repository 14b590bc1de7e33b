#include "sa/layout/drawing_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sa/geometry/drawing_codes.h"
#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/plane.h"
#include "sa/geometry/psclip.h"

namespace {

using point = plane_point;
using box = plane_box;
struct segment {
  point a, b;
  int flow;                // index of the flow among the diagram's objects
  int from = -1, to = -1;  // the objects at its ends, when they are shapes
};

box box_of(const project_object& o) {
  if (o.letter == 'P')
    return {double(o.x - o.radius), double(o.y - o.radius), double(o.x + o.radius),
            double(o.y + o.radius)};
  return {double(o.x - o.width), double(o.y - o.height), double(o.x + o.width),
          double(o.y + o.height)};
}

bool overlap(const box& a, const box& b, double clearance = 0) {
  return a.x0 - clearance < b.x1 && b.x0 - clearance < a.x1 && a.y0 - clearance < b.y1 &&
         b.y0 - clearance < a.y1;
}

// True when the segment runs through the shape's inside (its outline grazed
// by less than a unit does not count).
bool through_shape(const segment& s, const project_object& o) {
  if (o.letter == 'P')
    return distance_to_segment({double(o.x), double(o.y)}, s.a, s.b) < o.radius - 1;
  box r = box_of(o);
  return segment_meets_box(s.a, s.b, {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1});
}

bool box_over_shape(const box& b, const project_object& o) {
  if (o.letter != 'P') return overlap(b, box_of(o));
  double cx = std::clamp(double(o.x), b.x0, b.x1), cy = std::clamp(double(o.y), b.y0, b.y1);
  return std::hypot(cx - o.x, cy - o.y) < o.radius;
}

// The block a note's lines take: from its left end, its first line centred
// on its y.
box note_box(const project_object& note) {
  std::vector<std::string> lines = split_name(note.name.c_str(), note_name_limit(note.x));
  return {double(note.x), note.y - kNameLeading / 2.0, double(note.x + widest_line(lines)),
          note.y + (double(lines.size()) - 0.5) * kNameLeading};
}

// A flow may run this many times the gap between its ends' centres; ends
// nearer than kNearGap count as that far apart (two flows between near
// shapes must bend apart somewhat).
constexpr double kDetour = 1.5;
constexpr double kNearGap = 1500;

// The diagram with its shapes picked out, which every measure walks.
struct drawing_view {
  const project_diagram& d;
  std::vector<int> shapes;

  explicit drawing_view(const project_diagram& diagram) : d(diagram) {
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      if (d.objects[i].is_shape()) shapes.push_back(static_cast<int>(i));
    }
  }
  const project_object& obj(int i) const { return d.objects[static_cast<std::size_t>(i)]; }
};

// A flow's arrowhead: where it is and whose it is.
struct arrowhead {
  point at;
  int flow;
};

// The shapes: inside the frame, apart, names split between words; and the
// share of the frame they use.
void measure_shapes(const drawing_view& v, int clearance, drawing_metrics& m) {
  box used{1e9, 1e9, -1e9, -1e9};
  for (std::size_t a = 0; a < v.shapes.size(); ++a) {
    const project_object& o = v.obj(v.shapes[a]);
    box b = box_of(o);
    used = {std::min(used.x0, b.x0), std::min(used.y0, b.y0), std::max(used.x1, b.x1),
            std::max(used.y1, b.y1)};
    if (!box_inside_frame(b.x0, b.y0, b.x1, b.y1)) {
      m.collisions.push_back(o.id() + " lies outside the frame");
    }
    for (std::size_t c = a + 1; c < v.shapes.size(); ++c) {
      if (overlap(b, box_of(v.obj(v.shapes[c])), clearance)) {
        m.collisions.push_back(o.id() + " and " + v.obj(v.shapes[c]).id() + " touch");
      }
    }
    int limit = o.letter == 'P' ? process_name_limit(o.radius) : box_name_limit(o.width);
    if (!splits_between_words(split_name(o.name.c_str(), limit))) {
      m.collisions.push_back("the name of " + o.id() + " is split inside a word");
    }
  }
  if (!v.shapes.empty()) {
    m.width_used = (used.x1 - used.x0) / kFrameWidth;
    m.height_used = (used.y1 - used.y0) / kFrameHeight;
    m.area_used = m.width_used * m.height_used;
  }
}

// Route points of flow `f` that lie inside a shape.
void measure_route_points(const drawing_view& v, const project_object& f, drawing_metrics& m) {
  for (int r : f.route) {
    if (r < 0) continue;
    const project_object& at = v.obj(r);
    for (int s : v.shapes) {
      const project_object& o = v.obj(s);
      box b = box_of(o);
      if (o.letter == 'P' ? std::hypot(at.x - o.x, at.y - o.y) < o.radius
                          : (at.x > b.x0 && at.x < b.x1 && at.y > b.y0 && at.y < b.y1)) {
        m.collisions.push_back("route point " + at.id() + " of " + f.id() + " inside " + o.id());
        ++m.blocking;
      }
    }
  }
}

// Every flow as the segments it is drawn with, its ends clipped to its
// shapes, with its arrowheads in `heads`.
std::vector<segment> flow_segments(const drawing_view& v, std::vector<arrowhead>& heads,
                                   drawing_metrics& m) {
  std::vector<segment> segments;
  for (std::size_t i = 0; i < v.d.objects.size(); ++i) {
    const project_object& f = v.d.objects[i];
    if (!f.is_flow() || f.source < 0 || f.destination < 0) continue;
    std::vector<int> chain{f.source};
    for (int r : f.route) {
      if (r >= 0) chain.push_back(r);
    }
    chain.push_back(f.destination);
    std::vector<point> pts;
    for (int k : chain) pts.push_back({double(v.obj(k).x), double(v.obj(k).y)});
    auto clipped = [&](int object, point toward) {
      const project_object& o = v.obj(object);
      auto s = [](double value) { return static_cast<std::int16_t>(std::lround(value)); };
      clip_point c = clip_to_shape(o.letter, s(o.x), s(o.y), s(o.radius), s(o.width), s(o.height),
                                   s(toward.x), s(toward.y));
      return point{double(c.x), double(c.y)};
    };
    pts.front() = clipped(f.source, pts[1]);
    pts.back() = clipped(f.destination, pts[pts.size() - 2]);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      segment s{pts[k], pts[k + 1], static_cast<int>(i)};
      if (k == 0) s.from = f.source;
      if (k + 2 == pts.size()) s.to = f.destination;
      segments.push_back(s);
    }
    int code = flow_arrow_code(f.arrows, static_cast<int>(f.route.size()),
                               v.obj(f.source).letter == 'R', v.obj(f.destination).letter == 'R');
    if (code & 1) heads.push_back({pts.back(), static_cast<int>(i)});
    if (code & 2) heads.push_back({pts.front(), static_cast<int>(i)});
    measure_route_points(v, f, m);
    double drawn = 0;
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
      drawn += std::hypot(v.obj(chain[k + 1]).x - v.obj(chain[k]).x,
                          v.obj(chain[k + 1]).y - v.obj(chain[k]).y);
    }
    double gap = std::hypot(v.obj(f.destination).x - v.obj(f.source).x,
                            v.obj(f.destination).y - v.obj(f.source).y);
    // A bend that turns the line more than square runs it back the way it
    // came: the flow seems to go out to its name and back.
    for (std::size_t k = 1; k + 1 < pts.size(); ++k) {
      double ax = pts[k].x - pts[k - 1].x, ay = pts[k].y - pts[k - 1].y;
      double bx = pts[k + 1].x - pts[k].x, by = pts[k + 1].y - pts[k].y;
      if (ax * bx + ay * by < 0) {
        m.detours.push_back(f.id() + " turns back at a bend");
        break;
      }
    }
    ++m.flows;
    m.longest_over_gap = std::max(m.longest_over_gap, drawn / std::max(gap, kNearGap));
    if (chain.size() > 2 && drawn > kDetour * std::max(gap, kNearGap)) {
      m.detours.push_back(f.id() + " runs " + std::to_string(std::lround(drawn)) +
                          " units between ends " + std::to_string(std::lround(gap)) + " apart");
    }
  }
  return segments;
}

// Lines through shapes other than their ends, lines that cross, and
// arrowheads on one spot.
void measure_lines(const drawing_view& v, const std::vector<segment>& segments,
                   const std::vector<arrowhead>& heads, drawing_metrics& m) {
  for (const segment& s : segments) {
    const project_object& f = v.obj(s.flow);
    for (int i : v.shapes) {
      if (i == f.source || i == f.destination) continue;
      if (!through_shape(s, v.obj(i))) continue;
      m.collisions.push_back(f.id() + " runs through " + v.obj(i).id());
      ++m.blocking;
      ++m.lines_through_shapes;
    }
  }
  for (std::size_t a = 0; a < segments.size(); ++a) {
    for (std::size_t b = a + 1; b < segments.size(); ++b) {
      if (segments[a].flow == segments[b].flow) continue;
      if (segments_cross(segments[a].a, segments[a].b, segments[b].a, segments[b].b)) ++m.crossings;
    }
  }
  for (std::size_t a = 0; a < heads.size(); ++a) {
    for (std::size_t b = a + 1; b < heads.size(); ++b) {
      if (std::hypot(heads[a].at.x - heads[b].at.x, heads[a].at.y - heads[b].at.y) < 60) {
        m.collisions.push_back("the arrowheads of " + v.obj(heads[a].flow).id() + " and " +
                               v.obj(heads[b].flow).id() + " lie on one spot");
      }
    }
  }
}

// The flow names: off the shapes, the notes and one another, crossed by no
// other line, and at most half as far from their own line as from any
// other (so that a reader takes each name for its own line's).
void measure_names(const drawing_view& v, const std::vector<segment>& segments,
                   drawing_metrics& m) {
  double total_distance = 0;
  int named = 0;
  std::vector<std::pair<box, int>> placed;
  for (std::size_t i = 0; i < v.d.objects.size(); ++i) {
    const project_object& f = v.d.objects[i];
    if (!f.is_flow() || f.name.empty() || f.source < 0 || f.destination < 0) continue;
    std::vector<std::string> lines = split_name(f.name.c_str(), kFlowNameLimit);
    double w = widest_line(lines), h = double(lines.size()) * kNameLeading;
    point c{double(flow_name_midpoint(v.obj(f.source).x, v.obj(f.destination).x) + f.label_x),
            double(flow_name_midpoint(v.obj(f.source).y, v.obj(f.destination).y) + f.label_y)};
    box label{c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
    for (int s : v.shapes) {
      if (!box_over_shape(label, v.obj(s))) continue;
      m.collisions.push_back("the name of " + f.id() + " lies over " + v.obj(s).id());
      ++m.blocking;
    }
    for (const project_object& note : v.d.objects) {
      if (note.letter == 'D' && overlap(label, note_box(note)))
        m.collisions.push_back("the name of " + f.id() + " lies over note " + note.id());
    }
    for (const auto& [other_label, other_flow] : placed) {
      if (overlap(label, other_label))
        m.collisions.push_back("the names of " + v.obj(other_flow).id() + " and " + f.id() +
                               " lie over each other");
    }
    placed.push_back({label, static_cast<int>(i)});
    double own = 1e18, other = 1e18;
    for (const segment& s : segments) {
      double dist = box_distance_to_segment(label, s.a, s.b);
      if (s.flow == static_cast<int>(i)) {
        own = std::min(own, dist);
      } else {
        other = std::min(other, dist);
        if (dist == 0) {
          m.collisions.push_back("the name of " + f.id() + " is crossed by " + v.obj(s.flow).id());
        }
      }
    }
    if (other > 0 && 2 * own > other) {
      m.collisions.push_back("the name of " + f.id() +
                             " lies more than half as far from its own line as from another");
      ++m.unclear_names;
    }
    if (other < 1e17)
      m.worst_label_ratio = std::max(m.worst_label_ratio, own / std::max(other, 1.0));
    total_distance += own;
    ++named;
  }
  if (named) m.mean_label_distance = total_distance / named;
}

void measure_notes(const drawing_view& v, drawing_metrics& m) {
  for (const project_object& note : v.d.objects) {
    if (note.letter != 'D') continue;
    box nb = note_box(note);
    for (int s : v.shapes) {
      if (box_over_shape(nb, v.obj(s)))
        m.collisions.push_back("note " + note.id() + " lies over " + v.obj(s).id());
    }
  }
}

}  // namespace

drawing_metrics measure_drawing(const project_diagram& d, int clearance) {
  drawing_metrics m;
  drawing_view v(d);
  measure_shapes(v, clearance, m);
  std::vector<arrowhead> heads;
  std::vector<segment> segments = flow_segments(v, heads, m);
  measure_lines(v, segments, heads, m);
  measure_names(v, segments, m);
  measure_notes(v, m);
  return m;
}
