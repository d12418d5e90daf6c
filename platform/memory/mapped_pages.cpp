/*
 * Gets pages straight from mmap and turns its MAP_FAILED result into a null pointer.
 */
#include "platform/memory/mapped_pages.h"

#include <sys/mman.h>

void* map_pages(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void unmap_pages(void* pages, size_t bytes) { munmap(pages, bytes); }
