/*
 * Decides how many threads a kernel may use and gives each thread its scratch memory.
 * set_worker_threads fixes the OpenMP thread count and the mode, which the ThreadedRange
 * constructor reads together with a work estimate to cut n positions into contiguous parts.
 * Allocators and empty blocks belong to the thread that creates them, so installing and removing
 * them runs inside a parallel region.
 */
#include "core/matrix/threaded_range.h"

#include <omp.h>

#include <algorithm>
#include <atomic>

#include "core/matrix/storage.h"

// Must stay ascending: passing entry j asks for j + 2 parts, so work of 30000 passes three entries
// and gives 4.
const double kWorkThresholds[7] = {6000, 15000, 26000, 38000, 50000, 62000, 74000};

namespace {
std::atomic<int> g_threadMode{0};
std::atomic<int> g_parallelSections{0};
}  // namespace

int thread_mode() { return g_threadMode.load(); }

void parallel_sections_enter() { g_parallelSections.fetch_add(1); }
void parallel_sections_leave() { g_parallelSections.fetch_sub(1); }

void set_worker_threads(int n) {
  omp_set_num_threads(std::max(n, 1));
  if (n > 1) {
    g_threadMode.store(0);
    // Comes after omp_set_num_threads, because the install region takes its size from
    // omp_get_max_threads.
    thread_temp_allocators_install(262144, 0, nullptr);
  } else {
    g_threadMode.store(-1);
  }
}

PartitionedRange::PartitionedRange() {
  for (auto& p : parts) p = IndexRange{0, -1, 1};
}

ThreadedRange::ThreadedRange(int n, int minPart, double work, const double* thresholds) {
  const int mode = thread_mode();
  int c = 1;
  // Inside a parallel region the range stays in one part, which avoids nested threading.
  if (!(work < thresholds[0] && mode <= 0) && !omp_in_parallel() && mode >= 0) {
    c = 1;
    for (int j = 0; j < 7; ++j)
      if (work > thresholds[j]) c = j + 2;
    if (c > 1) c = std::min(c, omp_get_max_threads());
  }
  // With n = 100 and minPart = 32, four parts would need 128 positions, so 100 / 32 = 3 remain.
  if (c > 1 && n < c * minPart) c = n < minPart ? 1 : n / minPart;
  if (c < 1) c = 1;
  const int q = n / c, r = n % c;
  int s = 0;
  for (int i = 0; i < c; ++i) {
    // The first r parts take one extra position: 100 in 3 parts gives 34, 33 and 33. For n = 0 the
    // single part is 0 to -1, which is empty.
    const int size = q + (i < r ? 1 : 0);
    parts[i] = IndexRange{s, s + size - 1, 1};
    s += size;
  }
  count = c;
}

void thread_temp_allocator_ensure(int arenaBytes, int extraBytes, IAllocator* parent) {
  MatrixThreadState& s = CurrentMatrixThreadState();
  if (s.tempAllocator) return;
  s.tempAllocator = new TempStackAllocator(arenaBytes, extraBytes, parent);
  RefBuf* e = static_cast<RefBuf*>(s.tempAllocator->Allocate(32));
  // The thread itself holds this one reference, so balanced sharing and releasing does not bring
  // the count to zero.
  e->refCount.exchange(1);
  e->size = 0;
  e->allocator = nullptr;
  s.emptyBlock = e;
}

void thread_temp_allocator_release() {
  MatrixThreadState& s = CurrentMatrixThreadState();
  if (!s.tempAllocator) return;
  // The empty block was the arena's first allocation, so blocks taken later must already be freed.
  if (s.emptyBlock) s.tempAllocator->Free(s.emptyBlock);
  s.emptyBlock = nullptr;
  delete s.tempAllocator;
  s.tempAllocator = nullptr;
}

void thread_temp_allocators_install(int arenaBytes, int extraBytes, IAllocator* parent) {
  parallel_sections_enter();
#pragma omp parallel num_threads(omp_get_max_threads())
  {
    if (!CurrentMatrixThreadState().emptyBlock) thread_temp_allocator_ensure(arenaBytes, extraBytes, parent);
  }
  parallel_sections_leave();
}

void thread_temp_allocators_remove(int threads) {
  if (threads < 1) threads = omp_get_max_threads();
  parallel_sections_enter();
#pragma omp parallel num_threads(threads)
  {
    if (CurrentMatrixThreadState().emptyBlock) thread_temp_allocator_release();
  }
  parallel_sections_leave();
}
