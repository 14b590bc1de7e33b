// The object-list messages of TOLVEX, which makes no heap check.
#include "sa/diagram/dfdutils.h"

namespace {

const dfd_tool_family kTolvexFamily = {
    "Enlist called with NULL list!\n",
    "Attempt to re-enlist same object twice! Ignoring item.\n",
    "Attempt to delist object from wrong or invalid list\n",
    "Out of memory in TOLVEX!\n",
    false,
    nullptr,
};

}  // namespace

const dfd_tool_family& dfd_family() { return kTolvexFamily; }
