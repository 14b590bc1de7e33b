// Asks the kernel to back a large block with huge pages where it can: the
// dictionary's records and index are touched at random, and with 4 KB pages
// most of that time goes to address translation misses.
#pragma once

#include <cstddef>

void advise_huge_pages(void* block, std::size_t size);
