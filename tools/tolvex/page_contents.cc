/*
 * Writes one diagram's page body as PostScript text. Each object list of the diagram reader is
 * walked in turn, and every object becomes one call of a procedure the prologue defines. Its name
 * is split into lines by name_lines and escaped so it stays inside a PostScript string.
 * draw_page_contents fixes the order: captions first, then processes, externals, stores, data
 * flows, control flows and descriptions.
 */
#include "tools/tolvex/page_contents.h"

#include <string>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/geometry/drawing_codes.h"
#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/ps_string.h"
#include "sa/geometry/psclip.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"

namespace {

int line_code(std::int16_t double_line) { return store_line_code(double_line); }

// The arrow code depends on the flow's direction flag, its number of route points and whether
// either end of the flow is itself a route point.
int arrow_code(const dfd_object& flow) {
  return flow_arrow_code(flow.bidirectional, flow.route_count, flow.source->kind == OBJ_ROUTE,
                         flow.destination->kind == OBJ_ROUTE);
}

void draw_captions(FILE* out, const char* caption_number, const char* title) {
  std::fprintf(out, "\n%% DFD number: line center is 5500 -8000 myscale sub\n");
  std::fprintf(out, "[(%s)] 5500 -8000 myscale sub placetext\n",
               ps_string_text(caption_number).c_str());
  std::fprintf(out, "\n%% Title:      line center is 5500 -8000 2*myscale sub\n");
  std::fprintf(out, "[(%s)] 5500 -8000 myscale 2 mul sub placetext\n",
               ps_string_text(title).c_str());
}

void draw_processes(FILE* out) {
  if (process_list == nullptr) return;
  std::fprintf(out, "\n%% Processes:  Make it one line of text for now\n");
  std::fprintf(out, "%%              Number Name Radius Xcenter Ycenter\n");
  for (const dfd_object* p = process_list; p; p = p->next) {
    // The name's width budget is one and a half times the radius, with the product narrowed to 16
    // bits before the division: radius 400 gives 1200 / 2 = 600.
    int width = static_cast<std::int16_t>(p->radius * 3) / 2;
    std::fprintf(out, "(.%d) [(%s)] %d %d %d doProcess\n", p->number, name_lines(p->name, width),
                 p->radius, p->x, p->y);
  }
  flush_output(out);
}

void draw_externals(FILE* out) {
  if (external_list == nullptr) return;
  std::fprintf(out, "%% Externals: Name Xcenter Ycenter Xheight Ywidth\n");
  for (const dfd_object* e = external_list; e; e = e->next) {
    // Externals and stores allow 9/5 of their width for the name: width 500 gives 4500 / 5 = 900.
    int width = static_cast<std::int16_t>(e->width * 9) / 5;
    std::fprintf(out, "[(%s)] %d %d %d %d doExternal\n", name_lines(e->name, width), e->x, e->y,
                 e->width, e->height);
  }
  flush_output(out);
}

void draw_stores(FILE* out) {
  if (store_list == nullptr) return;
  std::fprintf(out, "%% Stores: Name Xcenter Ycenter Xheight Ywidth DoubleLine?\n");
  for (const dfd_object* s = store_list; s; s = s->next) {
    int width = static_cast<std::int16_t>(s->width * 9) / 5;
    std::fprintf(out, "[(%s)] %d %d %d %d %d doFile\n", name_lines(s->name, width), s->x, s->y,
                 s->width, s->height, line_code(s->double_line));
  }
  flush_output(out);
}

void draw_flow(FILE* out, const dfd_object& f, const char* procedure) {
  // A flow missing an end is reported and writes nothing, so the document gets no half-written
  // call.
  if (f.source == nullptr || f.destination == nullptr) {
    std::fprintf(diag_err(), "Oh-oh--a NULL ending object for flow F%d\n", f.number);
    std::fprintf(diag_err(), "Skipping flow %d!\n", f.number);
    return;
  }
  // The path leaves the source towards the first route point present (the
  // destination when there is none).
  std::int16_t start_x = f.destination->x, start_y = f.destination->y;
  for (int i = 0; i < f.route_count; ++i) {
    if (f.route_points && f.route_points[i]) {
      start_x = f.route_points[i]->x;
      start_y = f.route_points[i]->y;
      break;
    }
  }
  // The start is clipped to the source's outline toward that point, just as the end is clipped to
  // the destination's outline below.
  clip_point start = clip_to_outline(*f.source, start_x, start_y);
  std::fprintf(out, "[ \n  [ %d %d ]\n  ", start.x, start.y);
  // The end is clipped from the last route point present, or from the source's centre when there
  // is none, so a straight flow runs between the two outlines.
  std::int16_t last_x = f.source->x, last_y = f.source->y;
  for (int i = 0; i < f.route_count; ++i) {
    const dfd_object* point = f.route_points ? f.route_points[i] : nullptr;
    if (point == nullptr) {
      std::fprintf(diag_err(), "Oh-oh -- a null route point for flow F%d\n", f.number);
      // A null route point is reported and left out of the path without ending the flow.
      continue;
    }
    last_x = point->x;
    last_y = point->y;
    std::fprintf(out, "[ %d %d ]\n  ", last_x, last_y);
  }
  clip_point end = clip_to_outline(*f.destination, last_x, last_y);
  std::fprintf(out, "[ %d %d ]\n] ", end.x, end.y);
  // The name is placed from the two ends' centres, shifted by the flow's stored offset; route
  // points do not move it.
  std::int16_t name_x = static_cast<std::int16_t>(
      flow_name_midpoint(f.destination->x, f.source->x) + f.name_offset_x);
  std::int16_t name_y = static_cast<std::int16_t>(
      flow_name_midpoint(f.destination->y, f.source->y) + f.name_offset_y);
  std::fprintf(out, "%d %d ", name_x, name_y);
  std::fprintf(out, "[(%s)] %d %s\n", name_lines(f.name, kFlowNameLimit), arrow_code(f), procedure);
  flush_output(out);
}

void draw_flows(FILE* out, const dfd_object* list, bool control, const char* procedure) {
  if (list == nullptr) return;
  if (control)
    std::fprintf(out, "\n%% Control Flows: [[X1 Y1] ... [Xm Ym]] Xn Yn Name Arrows? \n");
  else
    std::fprintf(out, "\n%% Data Flows: [[X1 Y1] ... [Xm Ym]] Xn Yn Name Arrows? \n");
  for (const dfd_object* f = list; f; f = f->next) draw_flow(out, *f, procedure);
  flush_output(out);
}

void draw_descriptions(FILE* out) {
  // Unlike the other groups, this heading is written even when there are no descriptions.
  std::fprintf(out, "\n%% Descriptive Text: (text) xleft yleft \n");
  for (const dfd_object* d = description_list; d; d = d->next) {
    std::fprintf(out, "[(%s)] %d %d doDescription\n", name_lines(d->name, note_name_limit(d->x)),
                 d->x, d->y);
  }
  flush_output(out);
}

}  // namespace

std::string ps_string_text(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    // Example: a(b becomes a\(b.
    if (needs_ps_backslash(*p)) out += '\\';
    out += *p;
  }
  return out;
}

void use_drawing_scale() {
  x_scale_min = 0;
  x_scale_max = kFrameWidth;
  y_scale_min = 0;
  y_scale_max = kFrameHeight;
  outline_numerator = 1;
  outline_denominator = 1;
}

void draw_page_contents(FILE* out, const char* caption_number, const char* title) {
  draw_captions(out, caption_number, title);
  flush_output(out);
  draw_processes(out);
  draw_externals(out);
  draw_stores(out);
  draw_flows(out, flow_list, false, "doFlow");
  draw_flows(out, control_flow_list, true, "doControlFlow");
  draw_descriptions(out);
}
