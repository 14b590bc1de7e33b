/*
 * Builds a text picture of the objects held in the global lists, one line per object, walking
 * kObjectLists in order and ending with the title. object_ref gives each object a short
 * letter-and-number reference. The same reference is used for a flow's two ends and its route
 * points, so the dump shows which objects each flow links.
 */
#include "sa/diagram/dfd_dump.h"

#include <cstdio>

#include "sa/diagram/dfdutils.h"

namespace {

std::string object_ref(const dfd_object* o) {
  if (o == nullptr) return "none";
  // This table is indexed by kind code, and a code of 15 or more prints as '?'.
  static const char letters[] = "?PESBRF?????DC";
  char buf[16];
  // The buffer holds the letter and a signed number, for example "P12"; a null object prints as
  // "none".
  std::snprintf(buf, sizeof buf, "%c%d", o->kind < 15 ? letters[o->kind] : '?', o->number);
  return buf;
}

}  // namespace

std::string dump_diagram() {
  std::string out;
  // Each line's detail goes through this 512-byte buffer; snprintf cuts longer text short instead
  // of writing past the end.
  char buf[512];
  for (const object_list_info& l : kObjectLists) {
    for (const dfd_object* o = *l.list; o; o = o->next) {
      std::string line = object_ref(o);
      switch (o->kind) {
        case OBJ_PROCESS:
          std::snprintf(buf, sizeof buf, " |%s| (%d,%d) r=%d", o->name, o->x, o->y, o->radius);
          break;
        case OBJ_EXTERNAL:
          std::snprintf(buf, sizeof buf, " |%s| (%d,%d) %dx%d", o->name, o->x, o->y, o->width,
                        o->height);
          break;
        case OBJ_STORE:
          std::snprintf(buf, sizeof buf, " |%s| (%d,%d) %dx%d double=%d", o->name, o->x, o->y,
                        o->width, o->height, o->double_line);
          break;
        case OBJ_FLOW:
        case OBJ_CONTROL_FLOW: {
          std::string route;
          // The route points follow the count, one reference each, for example "route=2 R1 R3".
          for (int i = 0; i < o->route_count; ++i) route += " " + object_ref(o->route_points[i]);
          std::snprintf(buf, sizeof buf, " |%s| %s->%s bi=%d off=(%d,%d) route=%d%s", o->name,
                        object_ref(o->source).c_str(), object_ref(o->destination).c_str(),
                        o->bidirectional, o->name_offset_x, o->name_offset_y, o->route_count,
                        route.c_str());
          break;
        }
        case OBJ_DESCRIPTION:
          std::snprintf(buf, sizeof buf, " |%s| (%d,%d)", o->name, o->x, o->y);
          break;
        // Any kind not listed above prints only its place.
        default:
          std::snprintf(buf, sizeof buf, " (%d,%d)", o->x, o->y);
          break;
      }
      out += line + buf + "\n";
    }
  }
  // dfd_title is read as a null-terminated string.
  out += "title |" + std::string(dfd_title) + "|\n";
  return out;
}
