// The codes a drawing is made with, from the fields of a diagram's objects:
// TOLVEX hands them to its prologue, the SVG writer draws with them.
#pragma once

// A store's line code from its double-line value: bit 0 closed at the
// left, bit 1 double lines (0 gives 1, 1 gives 3, 2 gives 2; other values
// less 2).
int store_line_code(int double_line);

// A flow's arrow code from its bidirectional value (0 gives 1, 1 gives 3,
// 2 gives 0; other values the route count), without the head at an end
// that is a route point: bit 0 a head at the destination, bit 1 at the
// source.
int flow_arrow_code(int bidirectional, int route_count, bool source_is_route,
                    bool destination_is_route);
