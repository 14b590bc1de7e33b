#include "sa/layout/settle_apart.h"

#include <algorithm>
#include <cmath>

#include "sa/geometry/page.h"

bool settle_apart(std::vector<model_point>& placed, const std::vector<shape_size>& sizes,
                  const std::vector<bool>& fixed, const std::vector<placed_line>& lines,
                  const std::vector<bool>& obstacle, double room_x, double room_y) {
  constexpr double kGap = 60;
  constexpr double kLineRoom = 700;     // the least stretch of line between two joined shapes
  constexpr int kLineRoomRounds = 200;  // after these, only overlaps move shapes
  // Pushing apart settles within a few hundred rounds when it can; beyond
  // that it only swings, and the caller tries another drawing.
  constexpr int kRounds = 1000;
  std::vector<double> x, y, w, h;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    x.push_back(placed[i].x);
    y.push_back(placed[i].y);
    w.push_back(sizes[i].width);
    h.push_back(sizes[i].height);
  }
  double left = (kFrameWidth - room_x) / 2, top = (kFrameHeight - room_y) / 2;
  bool apart = false;
  for (int round = 0; round < kRounds && !apart; ++round) {
    apart = true;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        double dx = x[j] - x[i], dy = y[j] - y[i];
        double ox = (w[i] + w[j]) / 2 + kGap - std::abs(dx);
        double oy = (h[i] + h[j]) / 2 + kGap - std::abs(dy);
        if (ox <= 0 || oy <= 0) continue;
        if (fixed[i] && fixed[j]) continue;  // two places the analyst chose
        apart = false;
        // A pinned shape stays; the other one moves the whole way.
        double share_i = fixed[i] ? 0 : fixed[j] ? 1 : 0.5, share_j = 1 - share_i;
        if (ox < oy) {
          double s = (dx < 0 || (dx == 0 && i % 2)) ? -1 : 1;
          x[i] -= s * ox * share_i;
          x[j] += s * ox * share_j;
        } else {
          double s = (dy < 0 || (dy == 0 && i % 2)) ? -1 : 1;
          y[i] -= s * oy * share_i;
          y[j] += s * oy * share_j;
        }
      }
    }
    // A line keeps clear of the shapes it does not end at: the shape moves
    // off it, square to it.
    for (const placed_line& l : lines) {
      double lx = x[l.b] - x[l.a], ly = y[l.b] - y[l.a], len = std::sqrt(lx * lx + ly * ly);
      if (len < 1) continue;
      for (std::size_t k = 0; k < placed.size(); ++k) {
        if (!obstacle[k] || fixed[k] || k == l.a || k == l.b) continue;
        double t = ((x[k] - x[l.a]) * lx + (y[k] - y[l.a]) * ly) / (len * len);
        if (t <= 0 || t >= 1) continue;
        double nx = -ly / len, ny = lx / len;
        double side = (x[k] - x[l.a]) * nx + (y[k] - y[l.a]) * ny;
        double need = std::abs(nx) * w[k] / 2 + std::abs(ny) * h[k] / 2 + kGap;
        if (std::abs(side) >= need) continue;
        apart = false;
        double s = side < 0 || (side == 0 && k % 2) ? -1 : 1;
        x[k] += s * nx * (need - std::abs(side));
        y[k] += s * ny * (need - std::abs(side));
      }
    }
    // A flow between two shapes needs a stretch of line to show its name
    // beside: shapes a line joins move that much apart along it, as far as
    // the other rules let them, in the first rounds (later it would only
    // keep the overlaps from settling).
    for (const placed_line& l : lines) {
      if (round >= kLineRoomRounds) break;
      if (!obstacle[l.a] || !obstacle[l.b] || (fixed[l.a] && fixed[l.b])) continue;
      double lx = x[l.b] - x[l.a], ly = y[l.b] - y[l.a], len = std::sqrt(lx * lx + ly * ly);
      if (len < 1) continue;
      double ux = lx / len, uy = ly / len;
      double reach = [&](std::size_t k) {
        return std::abs(ux) * w[k] / 2 + std::abs(uy) * h[k] / 2;
      }(l.a) + [&](std::size_t k) {
        return std::abs(ux) * w[k] / 2 + std::abs(uy) * h[k] / 2;
      }(l.b);
      double short_by = kLineRoom - (len - reach);
      if (short_by <= 0) continue;
      // A wish, not a rule: it never keeps the shapes from counting as apart.
      double share_a = fixed[l.a] ? 0 : fixed[l.b] ? 1 : 0.5, share_b = 1 - share_a;
      x[l.a] -= ux * short_by * share_a;
      y[l.a] -= uy * short_by * share_a;
      x[l.b] += ux * short_by * share_b;
      y[l.b] += uy * short_by * share_b;
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (fixed[i]) continue;
      x[i] = std::clamp(x[i], left + w[i] / 2, left + room_x - w[i] / 2);
      y[i] = std::clamp(y[i], top + h[i] / 2, top + room_y - h[i] / 2);
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i] = {static_cast<int>(std::lround(x[i])), static_cast<int>(std::lround(y[i]))};
  }
  return apart;
}
