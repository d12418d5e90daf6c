// Lag-window NA filters of row indices.
#include <algorithm>

#include "core/matrix/bit_vector.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/threaded_range.h"
#include "core/matrix/vectors.h"

namespace {

// Steps 2-4 of the window filter over positions first..end-1 of in. rowHasNA(r) tests one row.
template <class RowHasNA>
int window_filter(IntVector& out, const IntVector& in, int first, int end, const int window[2], bool markOnly,
                  RowHasNA rowHasNA) {
  // window[0] is the upper lag and window[1] the lower, so row t depends on rows t + lo to t + hi;
  // with {0, -2} row 5 needs rows 5, 4 and 3.
  const int hi = window[0], lo = window[1];
  int kept = 0, marked = 0;
  // While the index does not go back, rows up to cleanTop need no second test.
  long cleanTop = -2147483649L;  // below every row
  long previous = cleanTop;
  auto drop = [&](int i) {
    if (markOnly) {
      out.data[static_cast<long>(i) * out.stride] = kIntNA;
      ++marked;
    }
  };
  for (int i = first; i < end; ++i) {
    const int t = in.data[static_cast<long>(i) * in.stride];
    if (t < 0) {  // an int NA entry: passed through in mark mode, never used as a row
      if (markOnly) out.data[static_cast<long>(i) * out.stride] = t;
      continue;
    }
    if (t < previous) cleanTop = -2147483649L;  // the index went back: earlier tests do not apply
    previous = t;
    long e = -1;
    bool found = false;
    // The scan runs downward so that e is the highest missing row, the one that spoils the most
    // following windows.
    const long stop = std::max<long>(static_cast<long>(t) + lo, cleanTop + 1);
    for (long r = static_cast<long>(t) + hi; r >= stop; --r) {
      if (rowHasNA(static_cast<int>(r))) {
        e = r;
        found = true;
        break;
      }
    }
    // This also holds after a hit: the rows above e were tested, and the loop below drops the
    // indices that still reach e.
    cleanTop = std::max<long>(cleanTop, static_cast<long>(t) + hi);
    // Compaction writes at kept, which never passes i, so out may be in itself when the strides
    // agree.
    if (!found) {
      if (markOnly) out.data[static_cast<long>(i) * out.stride] = t;
      else out.data[static_cast<long>(kept) * out.stride] = t;
      ++kept;
      continue;
    }
    drop(i);
    // Every following index whose window reaches down to e goes too.
    while (i + 1 < end) {
      // With window {0, -2} and e = 4, row 6 reaches 4 and is dropped, while row 7 reaches only 5
      // and ends the loop.
      const int u = in.data[static_cast<long>(i + 1) * in.stride];
      if (u >= 0 && static_cast<long>(u) + lo > e) break;
      ++i;
      if (u < 0) {
        if (markOnly) out.data[static_cast<long>(i) * out.stride] = u;
        continue;
      }
      previous = u;
      drop(i);
    }
  }
  // Mark mode counts only the entries it dropped and leaves out.count alone; compaction also
  // counts the NA entries it left out.
  if (markOnly) return marked;
  out.count = kept;
  return (end - first) - kept;
}

}  // namespace

int groupmatrix_filter_na_window(IntVector& out, const IntVector& in, const GroupMatrix& X, const int window[2],
                                 bool markOnly, const int* chunk) {
  // A row outside the data cannot be read: it counts as missing.
  auto rowHasNA = [&X](int r) { return r < 0 || r >= X.rows || X.RowHasNA(r); };
  // chunk holds inclusive bounds, hence the + 1; this path stays on the calling thread.
  if (chunk) return window_filter(out, in, chunk[0], chunk[1] + 1, window, markOnly, rowHasNA);
  const int n = in.count;
  const ThreadedRange range(n, kMinPartPositions, static_cast<double>(X.cols) * n);
  if (range.count <= 1) return window_filter(out, in, 0, n, window, markOnly, rowHasNA);
  // Chunks in mark mode on out (a copy of in), then one compaction.
  if (out.data != in.data || out.stride != in.stride) {
    for (int i = 0; i < n; ++i) out.data[static_cast<long>(i) * out.stride] = in.data[static_cast<long>(i) * in.stride];
  }
  out.count = n;
  int marked = 0;
  run_parts_ordered(range.count, [&](int part) {
    const int bounds[2] = {range.parts[part].first, range.parts[part].last};
    // Each part restarts with nothing known clean, so parts share no scan state and touch only
    // their own positions.
    const int m = window_filter(out, out, bounds[0], bounds[1] + 1, window, true, rowHasNA);
    in_part_order([&] { marked += m; });
  });
  if (!markOnly) out.DropNA(nullptr, nullptr);
  return marked;
}

int IntVector::FilterNAWindow(const IntVector& in, const DblVector& column, const int window[2], bool markOnly) {
  return window_filter(*this, in, 0, in.count, window, markOnly,
                       [&column](int r) { return r < 0 || r >= column.count || is_na(column.data[r]); });
}

int IntVector::RemoveMembersOf(const IntVector& set, IntVector* sortIndex, bool indexSorted, bool indexFilled) {
  const int n = count;
  if (set.count == 0) return 0;
  // The binary search needs ascending values: without sortIndex, set itself must be ascending;
  // with it, the index supplies the order, and indexSorted vouches for that order.
  if (sortIndex) {
    if (!indexFilled)
      for (int i = 0; i < set.count; ++i) (*sortIndex)[i] = i;
    if (!indexSorted)
      std::sort(sortIndex->data, sortIndex->data + set.count, [&set](int a, int b) { return set[a] < set[b]; });
  }
  auto valueAt = [&](int p) { return sortIndex ? set[(*sortIndex)[p]] : set[p]; };
  auto found = [&](int e) {
    int lo = 0, hi = set.count - 1;
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const int v = valueAt(mid);
      if (v == e) return true;
      if (v < e) lo = mid + 1;
      else hi = mid - 1;
    }
    return false;
  };
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const int e = data[static_cast<long>(i) * stride];
    if (!found(e)) data[static_cast<long>(kept++) * stride] = e;
  }
  count = kept;
  return n - kept;
}

// Returns how many positions were written; count is not updated, and the vector needs room for
// them beforehand.
int IntVector::FromBits(const BitVector& bits, bool set) {
  int c = 0;
  for (int p = set ? bits.NextSet(0) : bits.NextClear(0); p < bits.count;
       p = set ? bits.NextSet(p + 1) : bits.NextClear(p + 1))
    (*this)[c++] = p;
  return c;
}
