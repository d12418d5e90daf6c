#pragma once
// Template body of run_parts_ordered (included by threaded_range.h).
#include <omp.h>

#include <vector>

#include "core/errors/error_state.h"

void parallel_sections_enter();
void parallel_sections_leave();

// Runs f inside the ordered section of the enclosing part loop (orphaned ordered construct).
template <class F>
void in_part_order(F f) {
#pragma omp ordered
  { f(); }
}

template <class Body>
void run_parts_ordered(int parts, Body body) {
  std::vector<int32_t> errors(static_cast<size_t>(parts), 0);
  parallel_sections_enter();
#pragma omp parallel for num_threads(parts) schedule(static, 1) ordered
  for (int part = 0; part < parts; ++part) {
    thread_temp_allocator_ensure(262144, 0, nullptr);
    const bool worker = omp_get_thread_num() != 0;
    if (worker) ClearError();
    body(part);
    if (worker) {
      errors[static_cast<size_t>(part)] = ErrorCode();
      ClearError();
    }
  }
  parallel_sections_leave();
  if (ErrorCode() == 0)
    for (int32_t e : errors)
      if (e != 0) {
        SetError(e);
        break;
      }
}
