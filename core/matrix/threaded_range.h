#pragma once
// Splitting the rows of a moment kernel among OpenMP threads. A kernel asks for a ThreadedRange
// with a work estimate; the estimate against the work thresholds gives at most eight parts of at
// least minPart positions. Parts compute private results that the caller adds in ascending part
// order, so a threaded result is bit-identical for a given part count.
#include <cstdint>

#include "core/matrix/vectors.h"

class IAllocator;

inline constexpr int kMaxRangeParts = 8;
inline constexpr int kMinPartPositions = 32;
extern const double kWorkThresholds[7];

// -1: one thread; 0: automatic (parts chosen by the work thresholds).
int thread_mode();
void set_worker_threads(int n);

class PartitionedRange {
public:
  PartitionedRange();
  virtual ~PartitionedRange() = default;
  int32_t count = 0;
  IndexRange parts[kMaxRangeParts];
};

class ThreadedRange : public PartitionedRange {
public:
  ThreadedRange(int n, int minPart, double work, const double* thresholds = kWorkThresholds);
};

// The calling thread's scratch allocator and empty block.
void thread_temp_allocator_ensure(int arenaBytes, int extraBytes, IAllocator* parent);
void thread_temp_allocator_release();
// The same on every thread of a parallel region.
void thread_temp_allocators_install(int arenaBytes, int extraBytes, IAllocator* parent);
void thread_temp_allocators_remove(int threads);

// Runs body(part) for each part on its own thread (static schedule). Inside, the body adds its
// private result to the shared one through in_part_order(f), which runs f in ascending part order.
// Worker threads get their allocators first; the first error raised by a part (in part order) is
// copied to the calling thread.
template <class Body>
void run_parts_ordered(int parts, Body body);
template <class F>
void in_part_order(F f);

#include "core/matrix/threaded_range_impl.h"
