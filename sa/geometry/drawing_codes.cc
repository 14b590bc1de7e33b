/*
 * Turns a store's double-line value and a flow's bidirectional value into the line and arrow codes
 * a drawing uses.
 */
#include "sa/geometry/drawing_codes.h"

int store_line_code(int double_line) {
  switch (double_line) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 2;
    default:
      // Values past 2 step down by 2: for example, 5 gives 3.
      return double_line - 2;
  }
}

int flow_arrow_code(int bidirectional, int route_count, bool source_is_route,
                    bool destination_is_route) {
  int code;
  switch (bidirectional) {
    case 0:
      code = 1;
      break;
    case 1:
      code = 3;
      break;
    case 2:
      code = 0;
      break;
    default:
      code = route_count;
      break;
  }
  // Clearing a bit drops the head at a route-point end: with the destination a route point, 3
  // becomes 2.
  if (destination_is_route) code &= 2;
  if (source_is_route) code &= 1;
  return code;
}
