#pragma once
// Memory taken from the system in whole pages, apart from the C run-time heap.
#include <cstddef>

// Zeroed, readable and writable pages of at least the given bytes; null when none are left.
void* map_pages(size_t bytes);
// Gives back pages that map_pages handed out, with the same size.
void unmap_pages(void* pages, size_t bytes);
