// Sorting and shuffling an index within groups of positions.
#include <algorithm>
#include <cmath>

#include "libs/common/random/random_generators.h"
#include "core/matrix/sorting.h"
#include "core/matrix/bit_vector.h"
#include "core/matrix/vector_kernels.h"
#include "core/matrix/vectors.h"

namespace {

// Calls f(first, last) for each group; a group ends at a position whose end test holds.
template <class IsEnd, class F>
void for_each_group(int n, IsEnd isEnd, F f) {
  int j = 0;
  for (int i = 0; i < n; ++i)
    if (isEnd(i) || i == n - 1) {
      f(j, i);
      j = i + 1;
    }
}

// Sorts each run (or the whole index) with sortRun(first, length) and marks a group end between
// neighbours whose keys differ.
template <class SortRun, class Differ>
void sort_groups(IntVector& index, BitVector& groupEnds, int flags, SortRun sortRun, Differ differ) {
  const int n = index.count;
  if (n == 0) return;
  if (!(flags & kSortWithinRuns)) {
    const int all[2] = {0, groupEnds.count - 1};
    groupEnds.ClearRange(all);
    groupEnds.Set(n - 1);
  }
  int j = 0;
  while (j < n) {
    const int i = (flags & kSortWithinRuns) ? std::min(groupEnds.NextSet(j), n - 1) : n - 1;
    sortRun(index.data + j, i - j + 1);
    for (int p = j; p < i; ++p)
      if (differ(index.data[p], index.data[p + 1])) groupEnds.Set(p);
    j = i + 1;
  }
}

}  // namespace

void IntVector::SortByDoubles(const DblVector& keys, int flags) {
  sort_index_by_value(count, data, keys.data, flags);
}

void IntVector::ShuffleWithinGroups(const ByteVector& marks, RndGen& rng) {
  for_each_group(
      count, [&](int i) { return marks[i] != 0; },
      [&](int first, int last) {
        for (int k = last - first + 1; k >= 1; --k) {
          const int j = static_cast<int>(std::floor(rng.Uniform() * k));
          std::swap(data[first + j], data[first + k - 1]);
        }
      });
}

void IntVector::SortGroupsByInt(BitVector& groupEnds, const IntVector& keys, int flags) {
  // A local sort of int keys: the sorting service has no int index sort.
  const bool descending = flags & kSortDescending;
  sort_groups(
      *this, groupEnds, flags,
      [&](int* first, int length) {
        std::sort(first, first + length,
                  [&](int x, int y) { return descending ? keys[y] < keys[x] : keys[x] < keys[y]; });
      },
      [&](int a, int b) { return keys[a] != keys[b]; });
}

void IntVector::SortGroupsByDouble(BitVector& groupEnds, const DblVector& keys, int flags) {
  sort_groups(
      *this, groupEnds, flags,
      [&](int* first, int length) { sort_index_by_value(length, first, keys.data, flags & kSortDescending); },
      [&](int a, int b) { return !(keys[a] == keys[b]); });  // a NaN on either side counts as different
}

void IntVector::SortValuesInGroups(const BitVector& groupEnds, bool descending) {
  for_each_group(
      count, [&](int i) { return groupEnds.Test(i); },
      [&](int first, int last) {
        if (last <= first) return;
        if (descending) std::sort(data + first, data + last + 1, [](int a, int b) { return a > b; });
        else std::sort(data + first, data + last + 1);
      });
}

void IntVector::SortWithinGroups(const ByteVector& marks, bool descending) {
  for_each_group(
      count, [&](int i) { return marks[i] != 0; },
      [&](int first, int last) {
        if (last <= first) return;
        if (descending) std::sort(data + first, data + last + 1, [](int a, int b) { return a > b; });
        else std::sort(data + first, data + last + 1);
      });
}

void IntVector::PartitionByBits(const BitVector& bits, int flags) {
  vipartition(count, data, bits.words);
  if (flags & 1) std::reverse(data, data + count);
}
