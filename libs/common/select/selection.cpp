/*
 * Rearranges caller-owned arrays using swaps, counting and cycle walking, so no working storage is
 * needed. partition_nan classifies by bit pattern, while select_kth narrows a range by comparisons
 * that need ordered values. group_order counts the keys, turns the counts into start offsets,
 * gives each observation its position, then relies on permutation_invert to list observations by
 * position.
 */
#include "libs/common/select/selection.h"

#include <bit>
#include <cstring>

namespace tabrix::sel {

namespace {
bool is_nan_bits(double x) {
  uint64_t b = std::bit_cast<uint64_t>(x);
  return (b & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (b & 0x000FFFFFFFFFFFFFull) != 0;
}
}  // namespace

void select_kth(int n, double* a, int k) {
  if (n <= 1 || k < 0 || k >= n) return;
  int lo = 0, hi = n - 1;
  // Ranges of at most six elements go to the selection sort below; larger ones shrink to the side
  // of the pivot that holds k.
  while (hi - lo > 5) {
    swap_double(a[lo], a[lo + 2]);
    swap_double(a[lo + (hi - lo) / 2], a[lo + 1]);
    if (a[lo + 1] > a[hi]) swap_double(a[lo + 1], a[hi]);
    if (a[lo] > a[hi]) swap_double(a[lo], a[hi]);
    if (a[lo + 1] > a[lo]) swap_double(a[lo + 1], a[lo]);
    // a[lo + 1] <= pivot = a[lo] <= a[hi]: both act as sentinels for the scans.
    double pivot = a[lo];
    int i = lo + 1, j = hi;
    for (;;) {
      // Both scans also stop on values equal to the pivot, which keeps the split balanced when
      // there are many ties.
      do ++i; while (a[i] < pivot);
      do --j; while (a[j] > pivot);
      if (j < i) break;
      swap_double(a[i], a[j]);
    }
    swap_double(a[lo], a[j]);
    int p = j;
    if (p == k) return;
    if (p < k) lo = p + 1;
    else hi = p - 1;
  }
  for (int i = lo; i <= k; ++i) {
    int m = i;
    for (int j = i + 1; j <= hi; ++j)
      if (a[m] > a[j]) m = j;
    swap_double(a[i], a[m]);
  }
}

int partition_nan(int n, double* values, bool to_front) {
  int count = 0;
  if (to_front) {
    for (int i = 0; i < n; ++i)
      if (is_nan_bits(values[i])) swap_double(values[i], values[count++]);
  } else {
    for (int i = n - 1; i >= 0; --i)
      if (is_nan_bits(values[i])) swap_double(values[i], values[n - 1 - count++]);
  }
  return count;
}

void permutation_invert(int n, int* p) {
  // Follows each cycle once, marking visited entries by their complement.
  for (int i = 0; i < n; ++i) {
    if (p[i] < 0) continue;
    int prev = i, cur = p[i];
    while (cur != i) {
      int next = p[cur];
      // Complement rather than negation, so that index 0 can be marked too (~0 is -1); {1, 2, 0}
      // ends as {2, 0, 1}.
      p[cur] = ~prev;
      prev = cur;
      cur = next;
    }
    p[i] = ~prev;
  }
  for (int i = 0; i < n; ++i) p[i] = ~p[i];
}

void group_order(int n, int* keys, int groups, int* sizes, const int* map, uint8_t* ends) {
  std::memset(sizes, 0, sizeof(int) * static_cast<size_t>(groups));
  for (int j = 0; j < n; ++j) ++sizes[keys[j]];
  int start = 0;
  for (int g = 0; g < groups; ++g) {
    int s = sizes[g];
    sizes[g] = start;
    start += s;
  }
  // Groups 2,0,2,1,0,2,0 have starts {0,3,4,7} and get positions {4,0,5,3,1,6,2}; going upward
  // keeps the order within a group.
  for (int j = 0; j < n; ++j) keys[j] = sizes[keys[j]]++;
  permutation_invert(n, keys);
  // sizes now hold the end offsets: turn them back into sizes.
  for (int g = groups - 1; g > 0; --g) sizes[g] -= sizes[g - 1];
  if (map)
    for (int p = 0; p < n; ++p) keys[p] = map[keys[p]];
  if (ends) {
    int end = 0;
    for (int g = 0; g < groups; ++g) {
      end += sizes[g];
      if (sizes[g] > 0) ++ends[end - 1];
    }
  }
}

void bucket_counts(int groups, int* counts, int n, const int* keys, const int* index) {
  std::memset(counts, 0, sizeof(int) * static_cast<size_t>(groups));
  // A single group takes all n entries, so neither keys nor index is read.
  if (groups == 1) {
    counts[0] = n;
    return;
  }
  if (groups < 1) return;
  for (int i = 0; i < n; ++i) ++counts[keys[index ? index[i] : i]];
}

}  // namespace tabrix::sel
