// The tools' heap check: examines the kit's heap blocks, prints one line on
// the diagnostic error stream, and ends the process with `code` as exit
// status when the heap is corrupt. Callers make it only when debugging.
#pragma once

void check_heap(int code);
