#pragma once
// The quicksort shared by the index and text sorts: median of three, Hoare partition, an
// explicit stack of 32 pending segments (the larger part is pushed, so 32 always suffice), and
// insertion sort for segments of 16 or fewer. Order::cmp(a, b) compares two elements (-1, 0, 1).
#include <utility>

namespace sorting_detail {

inline constexpr int kInsertionLimit = 16;

template <class T, class Order>
void insertion_sort(T* a, int first, int last, const Order& o) {
  for (int i = first + 1; i <= last; ++i) {
    T x = a[i];
    int j = i - 1;
    while (j >= first && o.cmp(a[j], x) > 0) {
      a[j + 1] = a[j];
      --j;
    }
    a[j + 1] = x;
  }
}

// Median of three into a[first], partition; returns (j, i): the pivot ends at j, the left part is
// first .. j-1 and the right part i .. last. Needs last - first >= 2.
template <class T, class Order>
std::pair<int, int> partition(T* a, int first, int last, const Order& o) {
  std::swap(a[first], a[first + 2]);
  std::swap(a[first + 1], a[first + (last - first) / 2]);
  if (o.cmp(a[first + 1], a[last]) > 0) std::swap(a[first + 1], a[last]);
  if (o.cmp(a[first], a[last]) > 0) std::swap(a[first], a[last]);
  if (o.cmp(a[first + 1], a[first]) > 0) std::swap(a[first + 1], a[first]);
  const T pivot = a[first];
  int i = first + 1, j = last;
  for (;;) {
    do ++i; while (o.cmp(a[i], pivot) < 0);
    do --j; while (o.cmp(a[j], pivot) > 0);
    if (j < i) break;
    std::swap(a[i], a[j]);
  }
  std::swap(a[first], a[j]);
  return {j, i};
}

template <class T, class Order>
void quicksort(T* a, int n, const Order& o, int flags) {
  if (n < 2) return;
  int stackFirst[32], stackLast[32];
  int sp = 0;
  int first = 0, last = n - 1;
  for (;;) {
    while (last - first >= kInsertionLimit) {
      const auto [j, i] = partition(a, first, last, o);
      const int leftSize = j - first, rightSize = last - i + 1;
      if (rightSize >= leftSize) {
        stackFirst[sp] = i, stackLast[sp] = last, ++sp;
        last = j - 1;
      } else {
        stackFirst[sp] = first, stackLast[sp] = j - 1, ++sp;
        first = i;
      }
    }
    insertion_sort(a, first, last, o);
    if (sp == 0) break;
    --sp;
    first = stackFirst[sp], last = stackLast[sp];
  }
  if (flags & 0x01)  // descending: the exact reverse of the ascending order
    for (int p = 0, q = n - 1; p < q; ++p, --q) std::swap(a[p], a[q]);
}


}  // namespace sorting_detail
