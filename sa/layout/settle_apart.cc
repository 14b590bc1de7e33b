#include "sa/layout/settle_apart.h"

#include <algorithm>
#include <cmath>

#include "sa/geometry/page.h"

namespace {

constexpr double kGap = 60;
constexpr double kLineRoom = 700;  // the least stretch of line between two joined shapes
constexpr double kRoomPerFannedFlow = 0.25;

// The shapes as they are pushed about: centres, sizes, and which stay put.
struct shapes_in_play {
  std::vector<double> x, y, w, h;
  const std::vector<bool>& fixed;
  const std::vector<bool>& obstacle;

  std::size_t size() const { return x.size(); }
  // The share of a push between shapes a and b that a takes: a pinned shape
  // stays; the other one moves the whole way.
  double share(std::size_t a, std::size_t b) const { return fixed[a] ? 0 : fixed[b] ? 1 : 0.5; }
  // How far a shape reaches from its centre along the unit direction (ux, uy).
  double reach(std::size_t k, double ux, double uy) const {
    return std::abs(ux) * w[k] / 2 + std::abs(uy) * h[k] / 2;
  }
};

// Moves overlapping shapes apart along the axis they overlap least on; false
// when any two overlapped.
bool push_overlaps_apart(shapes_in_play& s) {
  bool apart = true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    for (std::size_t j = i + 1; j < s.size(); ++j) {
      double dx = s.x[j] - s.x[i], dy = s.y[j] - s.y[i];
      double ox = (s.w[i] + s.w[j]) / 2 + kGap - std::abs(dx);
      double oy = (s.h[i] + s.h[j]) / 2 + kGap - std::abs(dy);
      if (ox <= 0 || oy <= 0) continue;
      if (s.fixed[i] && s.fixed[j]) continue;  // two places the analyst chose
      apart = false;
      double share_i = s.share(i, j), share_j = 1 - share_i;
      if (ox < oy) {
        double sign = (dx < 0 || (dx == 0 && i % 2)) ? -1 : 1;
        s.x[i] -= sign * ox * share_i;
        s.x[j] += sign * ox * share_j;
      } else {
        double sign = (dy < 0 || (dy == 0 && i % 2)) ? -1 : 1;
        s.y[i] -= sign * oy * share_i;
        s.y[j] += sign * oy * share_j;
      }
    }
  }
  return apart;
}

// A line keeps clear of the shapes it does not end at: the shape moves off
// it, square to it. False when any shape was on a line.
bool move_off_lines(shapes_in_play& s, const std::vector<placed_line>& lines,
                    const std::vector<std::size_t>& movable_obstacles) {
  bool apart = true;
  for (const placed_line& l : lines) {
    double lx = s.x[l.b] - s.x[l.a], ly = s.y[l.b] - s.y[l.a], len = std::sqrt(lx * lx + ly * ly);
    if (len < 1) continue;
    for (std::size_t k : movable_obstacles) {
      if (k == l.a || k == l.b) continue;
      double t = ((s.x[k] - s.x[l.a]) * lx + (s.y[k] - s.y[l.a]) * ly) / (len * len);
      if (t <= 0 || t >= 1) continue;
      double nx = -ly / len, ny = lx / len;
      double side = (s.x[k] - s.x[l.a]) * nx + (s.y[k] - s.y[l.a]) * ny;
      double need = s.reach(k, nx, ny) + kGap;
      if (std::abs(side) >= need) continue;
      apart = false;
      double sign = side < 0 || (side == 0 && k % 2) ? -1 : 1;
      s.x[k] += sign * nx * (need - std::abs(side));
      s.y[k] += sign * ny * (need - std::abs(side));
    }
  }
  return apart;
}

// A flow between two shapes needs a stretch of line to show its name beside:
// shapes a line joins move that much apart along it, as far as the other
// rules let them. A wish, not a rule: it never keeps the shapes from
// counting as apart.
void give_lines_room(shapes_in_play& s, const std::vector<placed_line>& lines) {
  for (const placed_line& l : lines) {
    if (!s.obstacle[l.a] || !s.obstacle[l.b] || (s.fixed[l.a] && s.fixed[l.b])) continue;
    double lx = s.x[l.b] - s.x[l.a], ly = s.y[l.b] - s.y[l.a], len = std::sqrt(lx * lx + ly * ly);
    if (len < 1) continue;
    double ux = lx / len, uy = ly / len;
    // Flows fanned out between the same two shapes bend the more the nearer
    // the shapes: each more flow wants more line.
    double wanted = kLineRoom * (1 + kRoomPerFannedFlow * (l.flows - 1));
    double short_by = wanted - (len - (s.reach(l.a, ux, uy) + s.reach(l.b, ux, uy)));
    if (short_by <= 0) continue;
    double share_a = s.share(l.a, l.b), share_b = 1 - share_a;
    s.x[l.a] -= ux * short_by * share_a;
    s.y[l.a] -= uy * short_by * share_a;
    s.x[l.b] += ux * short_by * share_b;
    s.y[l.b] += uy * short_by * share_b;
  }
}

}  // namespace

bool settle_apart(std::vector<model_point>& placed, const std::vector<shape_size>& sizes,
                  const std::vector<bool>& fixed, const std::vector<placed_line>& lines,
                  const std::vector<bool>& obstacle, double room_x, double room_y) {
  // Giving lines room only in the first rounds: later it would only keep the
  // overlaps from settling.
  constexpr int kLineRoomRounds = 200;
  // Pushing apart settles within the first rounds when it can, or soon
  // after lines stop asking for room (on the gallery's drawings, pinned or
  // not, never after round 240); beyond that it only swings, and the caller
  // tries another drawing. Most tries that fail end here, so the limit is
  // most of the layout's time on a crowded diagram.
  constexpr int kRounds = 400;
  constexpr int kNameRounds = 100;
  shapes_in_play s{{}, {}, {}, {}, fixed, obstacle};
  for (std::size_t i = 0; i < placed.size(); ++i) {
    s.x.push_back(placed[i].x);
    s.y.push_back(placed[i].y);
    s.w.push_back(sizes[i].width);
    s.h.push_back(sizes[i].height);
  }
  // The shapes lines must pass that may move, in the order made.
  std::vector<std::size_t> movable_obstacles;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (obstacle[k] && !fixed[k]) movable_obstacles.push_back(k);
  }
  double left = (kFrameWidth - room_x) / 2, top = (kFrameHeight - room_y) / 2;
  // With every shape fixed only names move, and they settle in the first
  // rounds when they can (an edit kept around the drawing before).
  const int rounds = movable_obstacles.empty() ? kNameRounds : kRounds;
  bool apart = false;
  for (int round = 0; round < rounds && !apart; ++round) {
    apart = push_overlaps_apart(s);
    apart = move_off_lines(s, lines, movable_obstacles) && apart;
    if (round < kLineRoomRounds) give_lines_room(s, lines);
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (fixed[i]) continue;
      s.x[i] = std::clamp(s.x[i], left + s.w[i] / 2, left + room_x - s.w[i] / 2);
      s.y[i] = std::clamp(s.y[i], top + s.h[i] / 2, top + room_y - s.h[i] / 2);
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i] = {static_cast<int>(std::lround(s.x[i])), static_cast<int>(std::lround(s.y[i]))};
  }
  return apart;
}
