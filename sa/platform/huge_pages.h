// Asks the kernel to back a large block with huge pages where it can: the
// dictionary's records and index are touched at random, and with 4 KB pages
// most of that time goes to address translation misses.
#pragma once

#include <cstddef>

void advise_huge_pages(void* block, std::size_t size);

// Has the kernel map the pages of [start, start + size) for writing now,
// without changing what they hold, so that the thread that writes them
// later does not stop for each page. Another thread may be writing them
// meanwhile. Does nothing where the kernel cannot.
void prefault_for_writing(const void* start, std::size_t size);
