/*
 * Wraps the C heap in two allocator families, general and parser, each with its own block and byte
 * counts in the state from this_library(). Block sizes are not recorded, so callers must pass the
 * size they last requested when freeing or resizing, or the byte counts drift. A failed request
 * returns null and changes no count.
 */
#include "libs/common/errors/counted_alloc.h"

#include <cstdio>
#include <cstdlib>

#include "libs/common/errors/library_state.h"

namespace tabrix::common {
namespace {

// The limit also keeps each accepted size within int32_t, so the casts below lose nothing.
constexpr size_t kLargest = 0x40000000;

void report_failure(size_t bytes) {
  library_state& s = this_library();
  std::snprintf(s.report_buffer, sizeof s.report_buffer, "malloc failed (cannot allocate %li bytes)",
                static_cast<long>(bytes));
  // The hook receives a pointer into the shared buffer, whose text the next report or db_log call
  // overwrites.
  if (s.report) {
    s.report(s.report_buffer);
  } else {
    std::fprintf(stderr, "%s\n", s.report_buffer);
  }
}

// A request for zero bytes becomes one, because malloc(0) may return null and would then look like
// a failure.
void* heap_alloc(size_t bytes) { return bytes > kLargest ? nullptr : std::malloc(bytes ? bytes : 1); }

void* heap_realloc(void* block, size_t bytes) {
  return bytes > kLargest ? nullptr : std::realloc(block, bytes ? bytes : 1);
}

}  // namespace

void* db_alloc(size_t bytes) {
  void* p = heap_alloc(bytes);
  if (!p) {
    report_failure(bytes);
    return nullptr;
  }
  library_state& s = this_library();
  s.blocks += 1;
  s.bytes += static_cast<int32_t>(bytes);
  return p;
}

void db_free(void* block, size_t bytes) {
  if (!block) return;
  library_state& s = this_library();
  s.blocks -= 1;
  s.bytes -= static_cast<int32_t>(bytes);
  std::free(block);
}

// On failure the old block is still valid, still counted and still owned by the caller, so its
// pointer must not be overwritten with the null result.
void* db_realloc(void* block, size_t old_bytes, size_t new_bytes) {
  void* p = heap_realloc(block, new_bytes);
  if (!p) {
    report_failure(new_bytes);
    return nullptr;
  }
  library_state& s = this_library();
  // Resizing a null block allocates a new one; old_bytes should then be 0.
  if (!block) s.blocks += 1;
  // Shrinking gives a negative change: 100 to 40 bytes adds -60.
  s.bytes += static_cast<int32_t>(new_bytes) - static_cast<int32_t>(old_bytes);
  return p;
}

void* parser_alloc(size_t bytes) {
  void* p = heap_alloc(bytes);
  if (!p) {
    // Parser failures bypass the report hook and leave report_buffer untouched.
    std::fputs("fatal error: parser out of memory", stderr);
    return nullptr;
  }
  library_state& s = this_library();
  s.parser_blocks += 1;
  s.parser_bytes += static_cast<int32_t>(bytes);
  return p;
}

void parser_free(void* block, size_t bytes) {
  if (!block) return;
  library_state& s = this_library();
  s.parser_blocks -= 1;
  s.parser_bytes -= static_cast<int32_t>(bytes);
  std::free(block);
}

void* parser_realloc(void* block, size_t old_bytes, size_t new_bytes) {
  void* p = heap_realloc(block, new_bytes);
  if (!p) {
    std::fputs("fatal error: parser out of memory", stderr);
    return nullptr;
  }
  library_state& s = this_library();
  if (!block) s.parser_blocks += 1;
  s.parser_bytes += static_cast<int32_t>(new_bytes) - static_cast<int32_t>(old_bytes);
  return p;
}

// The counters give what is currently held, not totals over time.
int32_t db_alloc_blocks() { return this_library().blocks; }
int32_t db_alloc_bytes() { return this_library().bytes; }
int32_t parser_alloc_blocks() { return this_library().parser_blocks; }
int32_t parser_alloc_bytes() { return this_library().parser_bytes; }

}  // namespace tabrix::common
