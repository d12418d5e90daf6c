// Sorting and shuffling an index within groups of positions.
#include <algorithm>
#include <cmath>

#include "core/base/random_generators.h"
#include "core/base/sorting.h"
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

template <class Less, class Differ>
void sort_groups(IntVector& index, BitVector& groupEnds, int flags, Less less, Differ differ) {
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
    int* b = index.data + j;
    std::sort(b, index.data + i + 1, [&](int x, int y) { return (flags & kSortDescending) ? less(y, x) : less(x, y); });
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
  sort_groups(
      *this, groupEnds, flags, [&](int a, int b) { return keys[a] < keys[b]; },
      [&](int a, int b) { return keys[a] != keys[b]; });
}

void IntVector::SortGroupsByDouble(BitVector& groupEnds, const DblVector& keys, int flags) {
  const int n = count;
  if (n == 0) return;
  if (!(flags & kSortWithinRuns)) {
    const int all[2] = {0, groupEnds.count - 1};
    groupEnds.ClearRange(all);
    groupEnds.Set(n - 1);
  }
  int j = 0;
  while (j < n) {
    const int i = (flags & kSortWithinRuns) ? std::min(groupEnds.NextSet(j), n - 1) : n - 1;
    sort_index_by_value(i - j + 1, data + j, keys.data, flags & kSortDescending);
    for (int p = j; p < i; ++p) {
      const double a = keys[data[p]], b = keys[data[p + 1]];
      if (!(a == b)) groupEnds.Set(p);  // a NaN on either side counts as different
    }
    j = i + 1;
  }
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
