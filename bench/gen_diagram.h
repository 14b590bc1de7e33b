// A generated diagram file with `per_kind` objects of each kind (processes,
// externals, stores, boundary points, route points, flows with route points,
// control flows, descriptions), laid out on the 11000 x 8000 page.
#pragma once

#include <string>

std::string generate_diagram(int per_kind, unsigned seed);
