// The data a process has: what its flows carry, under every name a minispec
// may use for it. The minispec rules check a minispec against it, and the
// site links only these names in a minispec (an ordinary word that happens
// to be a dictionary entry stays text).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "sa/project/name_meaning.h"
#include "sa/project/project.h"

// The names under which a flow may appear in a minispec: its name (for an
// unnamed store flow the store's), that name's aliases, and its parts
// through the dictionary at any depth (reading "supplier", "item code" and
// "quantity" reads the purchase request they make up).
std::vector<std::string> flow_data_names(name_meanings& meanings, const project_diagram& d,
                                         const project_object& flow);

// Every such name of the flows of process `process` (an index into
// d.objects), and the names of the stores they touch, each as its
// data_name_key (the dictionary's choice of letter case).
std::set<std::string> process_data_names(name_meanings& meanings, const project_diagram& d,
                                         int process);
