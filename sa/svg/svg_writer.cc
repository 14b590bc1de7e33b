/*
 * Draws a project_diagram as one inline SVG string in diagram units. diagram_svg writes the frame
 * and a style block, then one group per process, external, store, flow or note, each with a
 * tooltip of its title and marks and an optional link from the caller's callbacks. shape_svg and
 * flow_svg draw the geometry, with `fitting` and `centred` placing the wrapped name lines. Flow
 * ends are clipped to the shapes' outlines, and the bits of flow_arrow_code choose the arrowheads.
 * Every piece of text passes through xml_text, which also turns Latin-1 bytes into UTF-8.
 */
#include "sa/svg/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sa/diagram/dfdutils.h"
#include "sa/geometry/drawing_codes.h"
#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/psclip.h"

namespace {

// The prologue's measures, in diagram units.
constexpr double kFontSize = 169.5;
constexpr double kLeading = kNameLeading;
constexpr double kShapeWidth = 16, kFlowWidth = 12;
constexpr double kArrowLength = 190, kArrowHalf = 70, kDoubleInset = 45;
constexpr double kMinimumScale = 0.55;
constexpr double kCaptionSpacing = 320;

// One decimal, with ".0" dropped: 16.0 gives "16", 84.83 gives "84.8".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// The scale at which a block of lines fits a room, as the prologue's fitting.
double fitting(const std::vector<std::string>& lines, double room_w, double room_h) {
  // With three lines in a room two leadings high, the fit is 2/3; a wider line than the room then
  // lowers it to room_w / widest. It never goes below kMinimumScale, so text may spill out of a
  // small room.
  double fit = 1;
  double h = double(lines.size()) * kLeading;
  if (h > room_h) fit = room_h / h;
  if (widest_line(lines) * fit > room_w) fit = room_w / widest_line(lines);
  return std::max(fit, kMinimumScale);
}

// The lines centred as a block on (x, y), as the prologue's centrelines.
std::string centred(const std::vector<std::string>& lines, double x, double y, double scale = 1) {
  double leading = kLeading * scale, size = kFontSize * scale;
  double n = static_cast<double>(lines.size());
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The lines are centred as a block: with two lines at y = 1000, they are centred on 1000 -
    // leading/2 and 1000 + leading/2. The 0.35 of the font size lowers each baseline so the
    // glyphs' middle sits on that centre.
    double baseline = y - (n - 1) * leading / 2 + double(i) * leading + size * 0.35;
    out += "<text x=\"" + num(x) + "\" y=\"" + num(baseline) + "\" font-size=\"" + num(size) +
           "\" text-anchor=\"middle\">" + xml_text(lines[i]) + "</text>";
  }
  return out;
}

std::string kind_name(char letter) {
  const object_kind_info* info = object_kind_of_letter(letter);
  return info ? info->title : "Object";
}

std::string arrowhead(double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
  // A zero-length segment has no direction; that is why flow_svg looks for a point that differs
  // from the tip.
  if (len == 0) return "";
  double ux = dx / len, uy = dy / len;
  // The base lies kArrowLength back from the tip (x2, y2) along the segment. The two corners lie
  // kArrowHalf to either side of it, along the perpendicular (-uy, ux).
  double bx = x2 - ux * kArrowLength, by = y2 - uy * kArrowLength;
  return "<path class=\"head\" d=\"M" + num(x2) + " " + num(y2) + "L" + num(bx - uy * kArrowHalf) +
         " " + num(by + ux * kArrowHalf) + "L" + num(bx + uy * kArrowHalf) + " " +
         num(by - ux * kArrowHalf) + "Z\"/>";
}

// The point where a flow leaves an object towards (tx, ty), as TOLVEX clips.
clip_point clipped(const project_object& o, int tx, int ty) {
  // clip_to_shape takes 16-bit values, so coordinates beyond the int16_t range do not keep their
  // value.
  auto s = [](int v) { return static_cast<std::int16_t>(v); };
  return clip_to_shape(o.letter, s(o.x), s(o.y), s(o.radius), s(o.width), s(o.height), s(tx),
                       s(ty));
}

std::string flow_svg(const project_diagram& d, const project_object& f) {
  // A flow with an unresolved end is not drawn at all, not even its name.
  if (f.source < 0 || f.destination < 0) return "";
  const project_object& a = d.objects[static_cast<std::size_t>(f.source)];
  const project_object& b = d.objects[static_cast<std::size_t>(f.destination)];
  std::vector<std::pair<double, double>> points;
  // Without a route, each end is clipped toward the other shape's centre; with one, toward its
  // nearest route point.
  int first_x = b.x, first_y = b.y, last_x = a.x, last_y = a.y;
  std::vector<const project_object*> route;
  for (int r : f.route) {
    // Route entries of -1 are dropped.
    if (r >= 0) route.push_back(&d.objects[static_cast<std::size_t>(r)]);
  }
  if (!route.empty()) {
    first_x = route.front()->x;
    first_y = route.front()->y;
    last_x = route.back()->x;
    last_y = route.back()->y;
  }
  clip_point start = clipped(a, first_x, first_y);
  points.push_back({start.x, start.y});
  for (const project_object* p : route) points.push_back({double(p->x), double(p->y)});
  clip_point end = clipped(b, last_x, last_y);
  points.push_back({end.x, end.y});
  std::string path = "M";
  for (std::size_t i = 0; i < points.size(); ++i) {
    path += (i ? "L" : "") + num(points[i].first) + " " + num(points[i].second);
  }
  std::string out = "<path class=\"line\" d=\"" + path + "\" stroke-width=\"" + num(kFlowWidth) +
                    "\"" + (f.letter == 'C' ? " stroke-dasharray=\"90 70\"" : "") + "/>";
  // Bit 1 draws a head at the destination end, bit 2 at the source end.
  int code =
      flow_arrow_code(f.arrows, static_cast<int>(f.route.size()), a.letter == 'R', b.letter == 'R');
  // A head points along the last segment that has a length.
  auto other_end = [&](std::size_t i, int step) {
    // A step of -1 becomes the largest size_t, so adding it counts down. Passing below zero wraps
    // to a huge index that fails `j < points.size()`. When every point coincides, `i` itself comes
    // back and arrowhead draws nothing.
    for (std::size_t j = i + static_cast<std::size_t>(step); j < points.size();
         j += static_cast<std::size_t>(step)) {
      if (points[j] != points[i]) return j;
    }
    return i;
  };
  std::size_t n = points.size();
  if (n > 1 && (code & 1)) {
    std::size_t j = other_end(n - 1, -1);
    out += arrowhead(points[j].first, points[j].second, points[n - 1].first, points[n - 1].second);
  }
  if (n > 1 && (code & 2)) {
    std::size_t j = other_end(0, 1);
    out += arrowhead(points[j].first, points[j].second, points[0].first, points[0].second);
  }
  // The name is centred on the midpoint of the two ends' centres, moved by the label offset; route
  // points do not move it.
  double nx = flow_name_midpoint(a.x, b.x) + f.label_x;
  double ny = flow_name_midpoint(a.y, b.y) + f.label_y;
  std::vector<std::string> lines = split_name(f.name.c_str(), kFlowNameLimit);
  int wide = widest_line(lines);
  // A white ground, 30 units wider than the text on each side, keeps the line from showing through
  // the name.
  if (wide > 0) {
    double h = double(lines.size()) * kLeading;
    out += "<rect class=\"ground\" x=\"" + num(nx - wide / 2.0 - 30) + "\" y=\"" + num(ny - h / 2) +
           "\" width=\"" + num(wide + 60) + "\" height=\"" + num(h) + "\"/>";
  }
  return out + centred(lines, nx, ny);
}

std::string shape_svg(const project_object& o) {
  std::string out;
  if (o.letter == 'P') {
    out += "<circle cx=\"" + num(o.x) + "\" cy=\"" + num(o.y) + "\" r=\"" + num(o.radius) + "\"/>";
    std::string label = "." + std::to_string(o.number);
    std::vector<std::string> lines = split_name(o.name.c_str(), process_name_limit(o.radius));
    std::vector<std::string> block = lines;
    block.insert(block.begin(), label);
    // The ".N" number is fitted together with the name, as one block in a room of 1.7 by 1.6
    // radii.
    double scale = fitting(block, o.radius * 1.7, o.radius * 1.6);
    double leading = kLeading * scale;
    // The block is moved down half a leading so that the number plus the name are centred on the
    // circle. With one name line at scale 1, the number's baseline is y - leading/2 + 0.35·size
    // and the name's is y + leading/2 + 0.35·size.
    double yc = o.y + leading / 2;
    out += centred(lines, o.x, yc, scale);
    double label_y =
        yc - double(lines.size() - 1) * leading / 2 - leading + kFontSize * scale * 0.35;
    out += "<text x=\"" + num(o.x) + "\" y=\"" + num(label_y) + "\" font-size=\"" +
           num(kFontSize * scale) + "\" text-anchor=\"middle\">" + label + "</text>";
  } else if (o.letter == 'E') {
    // `width` and `height` are half-extents: the box spans x ± width and y ± height.
    out += "<rect x=\"" + num(o.x - o.width) + "\" y=\"" + num(o.y - o.height) + "\" width=\"" +
           num(2.0 * o.width) + "\" height=\"" + num(2.0 * o.height) + "\"/>";
    std::vector<std::string> lines = split_name(o.name.c_str(), box_name_limit(o.width));
    out += centred(lines, o.x, o.y, fitting(lines, 2.0 * o.width - 40, 2.0 * o.height - 20));
  } else if (o.letter == 'S') {
    std::vector<std::string> lines = split_name(o.name.c_str(), box_name_limit(o.width));
    int code = store_line_code(o.double_line);
    double block = double(lines.size()) * kLeading / 2;
    // The outer lines sit at ± the height, but at least 60 beyond half the name block, so the name
    // always fits between them.
    double outer = std::max<double>(o.height, block + 60);
    // Bit 2 adds an inner pair, pulled in by kDoubleInset but never more than half the gap to the
    // text. Bit 1 closes the left end with a vertical line.
    double inner = outer - std::min(kDoubleInset, (outer - block) / 2);
    auto pair = [&](double d) {
      return "<path d=\"M" + num(o.x - o.width) + " " + num(o.y - d) + "h" + num(2.0 * o.width) +
             "M" + num(o.x - o.width) + " " + num(o.y + d) + "h" + num(2.0 * o.width) + "\"/>";
    };
    out += pair(outer);
    if (code & 2) out += pair(inner);
    if (code & 1) {
      out += "<path d=\"M" + num(o.x - o.width) + " " + num(o.y - outer) + "v" + num(2 * outer) +
             "\"/>";
    }
    out += centred(lines, o.x, o.y);
  }
  return out;
}

}  // namespace

std::string xml_text(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // The five XML specials are escaped, so the text is fit for both element content and attribute
    // values.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // C1 controls (0x80 to 0x9F; 0x9B starts a terminal's escape) and
        // DEL are left out like the C0 ones.
        if (c >= 0xA0) {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else if ((c >= 0x20 && c != 0x7F) || c == '\t') {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string diagram_svg(const project_diagram& d, const svg_options& options) {
  // The height leaves room below the frame for the two caption lines; the viewBox reaches 100
  // units beyond the frame on every side.
  const double height = kFrameHeight + 2 * kCaptionSpacing + 300;
  std::string out =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"diagram\" viewBox=\"-100 -100 " +
      num(kFrameWidth + 200) + " " + num(height + 100) +
      "\" width=\"100%\" font-family=\"Helvetica, Arial, sans-serif\">";
  out +=
      "<style>.diagram path,.diagram circle,.diagram rect{fill:none;stroke:#000}"
      ".diagram .head{fill:#000;stroke:none}.diagram .ground{fill:#fff;stroke:none}"
      ".diagram text{fill:#000;stroke:none}.diagram .mark circle,.diagram .mark rect,"
      ".diagram .mark path{stroke:#d97706;stroke-width:60}</style>";
  out += "<rect class=\"frame\" x=\"0\" y=\"0\" width=\"" + num(kFrameWidth) + "\" height=\"" +
         num(kFrameHeight) + "\" stroke-width=\"" + num(kShapeWidth) + "\"/>";
  out += "<g stroke-width=\"" + num(kShapeWidth) + "\">";
  for (const project_object& o : d.objects) {
    // Objects of any other letter get no drawing.
    if (o.letter != 'P' && o.letter != 'E' && o.letter != 'S' && !o.is_flow() && o.letter != 'D')
      continue;
    // The object's title, then each finding on a line of its own.
    std::string title =
        xml_text(kind_name(o.letter) + " " + o.id() + (o.name.empty() ? "" : ": " + o.name));
    // Marks are looked up by the object's id; each is added to the tooltip as a line of its own
    // through the newline character reference.
    auto marked = options.marks.find(o.id());
    bool mark = marked != options.marks.end();
    if (mark) {
      for (const std::string& m : marked->second) title += "&#10;" + xml_text(m);
    }
    std::string link;
    if (o.letter == 'P' && options.process_link) link = options.process_link(d, o);
    // For a flow or store with a name, the name link is used; a process gets only the process
    // link. An empty link means no anchor.
    if ((o.is_flow() || o.letter == 'S') && options.name_link && !o.name.empty()) {
      link = options.name_link(o.name);
    }
    out += "<g id=\"" + o.id() + "\" class=\"" + std::string(mark ? "mark " : "") + "obj\">";
    out += "<title>" + title + "</title>";
    if (!link.empty()) out += "<a href=\"" + xml_text(link) + "\">";
    if (o.is_flow()) {
      out += flow_svg(d, o);
    } else if (o.letter == 'D') {
      // A note is written left-aligned, its lines stacked down from (x, y) one leading apart.
      std::vector<std::string> lines = split_name(o.name.c_str(), note_name_limit(o.x));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        out += "<text x=\"" + num(o.x) + "\" y=\"" + num(o.y + double(i) * kLeading) +
               "\" font-size=\"" + num(kFontSize) + "\">" + xml_text(lines[i]) + "</text>";
      }
    } else {
      out += shape_svg(o);
    }
    if (!link.empty()) out += "</a>";
    out += "</g>";
  }
  out += "</g>";
  // The diagram's number, then its title, are centred below the frame, kCaptionSpacing apart.
  out += centred({d.number}, kFrameCentreX, kFrameHeight + kCaptionSpacing);
  out += centred({d.title}, kFrameCentreX, kFrameHeight + 2 * kCaptionSpacing);
  return out + "</svg>";
}
