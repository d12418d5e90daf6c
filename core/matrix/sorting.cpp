/*
 * Orders, groups and selects observation numbers by their keys, and computes medians and quantiles
 * from the result. The public functions wrap their keys in a small key source, and shared
 * templates do the work by permuting the index while the keys stay put; the plain-value variants
 * move the data itself. Grouped sorts record run ends in a marker array, which the next key's pass
 * reads to refine the runs. Medians and quantiles first need NaN keys moved aside, then select
 * just the positions they interpolate between, so they reorder their input unless told it is
 * sorted.
 */
#include "core/matrix/sorting.h"

#include <cmath>
#include <utility>

#include "core/matrix/sorting_quicksort.h"
#include "core/matrix/na.h"
#include "libs/common/select/selection.h"

namespace {

using sorting_detail::insertion_sort;
using sorting_detail::partition;
using sorting_detail::quicksort;

// ---------------------------------------------------------------- key sources
// Each source compares two index entries (observation numbers) and tells NA keys.

struct DoubleKeys {
  // A NaN compares as 0 with everything, which is no consistent order, so NaN keys have to be
  // partitioned away before a sort can be relied on. same is false for two NaNs, so they never
  // share a run by comparison.
  const double* v;
  int cmp(int a, int b) const { return v[a] < v[b] ? -1 : (v[a] > v[b] ? 1 : 0); }
  bool na(int a) const { return is_nan_value(v[a]); }
  bool same(int a, int b) const { return v[a] == v[b]; }
};

struct DblVLKeys {
  const DblVectorL& v;
  double at(int a) const { return v.data[static_cast<long>(a) * v.stride]; }
  int cmp(int a, int b) const {
    const double x = at(a), y = at(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // The row is checked before it is read. Only the exact NA pattern counts here, while DoubleKeys
  // takes any NaN. cmp and same read without this check, so rows that are not valid must be set
  // aside first.
  bool na(int a) const { return !v.IsValid(a) || is_na_exact(at(a)); }
  bool same(int a, int b) const { return at(a) == at(b); }
};

// Order comes from CompareLocale but run membership from Equals, so neighbours form one run only
// if Equals accepts them. Without data every row is NA and At is not called.
struct StrnKeys {
  const StrnVector& v;
  int cmp(int a, int b) const { return v.At(a).CompareLocale(v.At(b)); }
  bool na(int a) const { return !v.HasData() || v.At(a).IsEmpty(); }
  bool same(int a, int b) const { return v.At(a).Equals(v.At(b)); }
};

struct StrnVLKeys {
  const StrnVectorL& v;
  int cmp(int a, int b) const { return v.At(a).CompareLocale(v.At(b)); }
  // The order of the tests matters: At is reached only when there is data and the row is valid.
  bool na(int a) const { return !v.HasData() || !v.IsValid(a) || v.At(a).IsEmpty(); }
  bool same(int a, int b) const { return v.At(a).Equals(v.At(b)); }
};

// Plain values (the selection kernels move the data itself).
struct ValueOrder {
  int cmp(double a, double b) const { return a < b ? -1 : (a > b ? 1 : 0); }
};

// Adapts an index key source to the element-comparison form of the partition code.
template <class K>
struct IndexOrder {
  // Held by reference, so the key source must live as long as this object; the callers here build
  // both for the length of one call or as locals.
  const K& k;
  int cmp(int a, int b) const { return k.cmp(a, b); }
};

template <class K>
void index_quicksort(int n, int* index, const K& k, int flags) {
  quicksort(index, n, IndexOrder<K>{k}, flags);
}

// ---------------------------------------------------------------- NA handling

template <class K>
int partition_na(int n, int* index, const K& k, bool front) {
  // NA entries are swapped to one end as they are met and keep their order among themselves, but
  // the others may not: {5, NA, 7, NA} with front set becomes {NA, NA, 7, 5}. Whoever needs the
  // rest in order must sort it afterwards.
  int count = 0;
  if (front) {
    for (int i = 0; i < n; ++i)
      if (k.na(index[i])) std::swap(index[i], index[count++]);
  } else {
    for (int i = n - 1; i >= 0; --i)
      if (k.na(index[i])) std::swap(index[i], index[n - 1 - count++]);
  }
  return count;
}

template <class K>
int sort_na(int n, int* index, const K& k, int flags) {
  const bool front = (flags & kSortNAFirst) != 0;
  const int a = partition_na(n, index, k, front);
  // Only the n - a entries outside the NA block are sorted, so cmp never sees an NA key.
  index_quicksort(n - a, front ? index + a : index, k, flags);
  return a;
}

// Marks runs of equal keys inside [first, last) (the marker of `last` itself is left alone):
// 1 where the key differs from the next one, else 0. Returns the number of ones.
template <class K>
int mark_inner_runs(const int* index, uint8_t* markers, int first, int last, const K& k, const int* map) {
  // Keys 3, 3, 5, 5 give the markers 0, 1, 0 and a return of 1; the run of fives is closed by the
  // caller, which owns the marker at last. A map, if given, turns index entries into key rows.
  int runs = 0;
  for (int p = first; p < last; ++p) {
    const int a = map ? map[index[p]] : index[p], b = map ? map[index[p + 1]] : index[p + 1];
    markers[p] = k.same(a, b) ? 0 : 1;
    runs += markers[p];
  }
  return runs;
}

// One pass of a grouped sort. With withNA, NA keys are put first or last in every group and
// form a run of their own.
template <class K>
int group_sort(int n, int* index, uint8_t* markers, const K& k, int flags, int* naTotal, bool withNA,
               bool sortKeys) {
  int total = 0, runs = 0;
  if (n <= 0) {
    if (naTotal) *naTotal = 0;
    return 0;
  }
  // With kSortWithinRuns the markers are input as well as output: a nonzero marker ends a group
  // and entries never leave their group. Without it the old markers are ignored and the whole
  // array is one group.
  const bool within = (flags & kSortWithinRuns) != 0;
  const bool front = (flags & kSortNAFirst) != 0;
  if (!within) markers[n - 1] = 1;
  int start = 0;
  while (start < n) {
    int end = start;
    if (within)
      while (end < n - 1 && markers[end] == 0) ++end;
    else
      end = n - 1;
    const int size = end - start + 1;
    int lo = start, hi = end;  // the non-NA part
    if (withNA) {
      int a = 0;
      if (size >= 2) {
        a = sortKeys ? sort_na(size, index + start, k, flags) : 0;
      } else if (k.na(index[start])) {
        a = 1;  // a single-entry group still counts its NA key
      }
      total += a;
      // NA runs are marked by hand because same is false for two NaNs and would split them. With
      // five entries from 0 and two NA keys at the back, naFirst is 3, marker 2 becomes 1 to end
      // the other keys, and hi becomes 2.
      if (a > 0 && a < size) {
        if (front) {
          const int naLast = start + a - 1;
          for (int p = start; p < naLast; ++p) markers[p] = 0;
          markers[naLast] = 1;
          ++runs;
          lo = start + a;
        } else {
          const int naFirst = end - a + 1;
          for (int p = naFirst; p < end; ++p) markers[p] = 0;
          markers[naFirst - 1] = 1;
          ++runs;
          hi = naFirst - 1;
        }
      } else if (a == size) {
        for (int p = start; p < end; ++p) markers[p] = 0;
        lo = hi + 1;  // nothing to mark
      }
    } else if (size >= 2 && sortKeys) {
      index_quicksort(size, index + start, k, flags);
    }
    // Marks below hi only. The marker at hi is either the 1 set above or the group's own end,
    // handled next.
    if (lo <= hi) runs += mark_inner_runs(index, markers, lo, hi, k, nullptr);
    // Adding instead of setting to 1 keeps old boundaries nonzero and lets them grow with each
    // pass, so ends made by earlier keys stand above new ones. Test markers for nonzero, not for
    // 1.
    markers[end] = static_cast<uint8_t>(markers[end] + 1);
    ++runs;
    start = end + 1;
  }
  if (naTotal) *naTotal = total;
  return runs;
}

template <class K>
int mark_runs(int n, uint8_t* markers, const K& k, const int* index, int flags) {
  // Nothing is sorted and only neighbours are compared, so equal keys must already be adjacent: 4,
  // 4, 7, 4 over the whole array gives the markers 0, 1, 1, 2 and three runs.
  if (n <= 0) return 0;
  // Marking reads keys through the index; without one, positions are the keys' rows.
  struct Identity {
    const int* index;
    int at(int p) const { return index ? index[p] : p; }
  } id{index};
  const bool within = (flags & kSortWithinRuns) != 0;
  if (!within) markers[n - 1] = 1;
  int runs = 0, start = 0;
  while (start < n) {
    int end = start;
    if (within)
      while (end < n - 1 && markers[end] == 0) ++end;
    else
      end = n - 1;
    for (int p = start; p < end; ++p) {
      markers[p] = k.same(id.at(p), id.at(p + 1)) ? 0 : 1;
      runs += markers[p];
    }
    markers[end] = static_cast<uint8_t>(markers[end] + 1);
    ++runs;
    start = end + 1;
  }
  return runs;
}

}  // namespace

// ---------------------------------------------------------------- public sorts

void sort_doubles(int n, double* values, int flags) { quicksort(values, n, ValueOrder{}, flags); }

// Entries of index are rows of keys and must be valid subscripts. NaN keys are not set aside;
// index_sort_na does that.
void sort_index_by_value(int n, int* index, const double* keys, int flags) {
  index_quicksort(n, index, DoubleKeys{keys}, flags);
}
void index_sort_dblvl(int n, int* index, const DblVectorL& keys, int flags) {
  index_quicksort(n, index, DblVLKeys{keys}, flags);
}
void index_sort_strn(int n, int* index, const StrnVector& keys, int flags) {
  index_quicksort(n, index, StrnKeys{keys}, flags);
}
void index_sort_strnvl(int n, int* index, const StrnVectorL& keys, int flags) {
  index_quicksort(n, index, StrnVLKeys{keys}, flags);
}

// Returns how many entries went to the chosen end. With front set, the usable part starts at index
// plus that count, as the median and quantile functions rely on.
int index_partition_nan(int n, int* index, const double* keys, bool front) {
  return partition_na(n, index, DoubleKeys{keys}, front);
}
int index_partition_na_dblvl(int n, int* index, const DblVectorL& keys, bool front) {
  return partition_na(n, index, DblVLKeys{keys}, front);
}
int index_partition_na_strn(int n, int* index, const StrnVector& keys, bool front) {
  return partition_na(n, index, StrnKeys{keys}, front);
}
int index_partition_na_strnvl(int n, int* index, const StrnVectorL& keys, bool front) {
  return partition_na(n, index, StrnVLKeys{keys}, front);
}

int index_sort_na(int n, int* index, const double* keys, int flags) { return sort_na(n, index, DoubleKeys{keys}, flags); }
int index_sort_na_dblvl(int n, int* index, const DblVectorL& keys, int flags) {
  return sort_na(n, index, DblVLKeys{keys}, flags);
}
int index_sort_na_strn(int n, int* index, const StrnVector& keys, int flags) {
  return sort_na(n, index, StrnKeys{keys}, flags);
}
int index_sort_na_strnvl(int n, int* index, const StrnVectorL& keys, int flags) {
  return sort_na(n, index, StrnVLKeys{keys}, flags);
}

// Without the NA step, each NaN key ends up as a run of its own; the _na forms gather them into
// one run per group.
int group_sort_runs(int n, int* index, uint8_t* markers, const double* keys, int flags) {
  return group_sort(n, index, markers, DoubleKeys{keys}, flags, nullptr, false, true);
}
int group_sort_runs_strnvl(int n, int* index, uint8_t* markers, const StrnVectorL& keys, int flags) {
  return group_sort(n, index, markers, StrnVLKeys{keys}, flags, nullptr, false, true);
}
int group_sort_runs_na(int n, int* index, uint8_t* markers, const double* keys, int flags, int* naTotal) {
  return group_sort(n, index, markers, DoubleKeys{keys}, flags, naTotal, true, true);
}
int group_sort_runs_na_dblvl(int n, int* index, uint8_t* markers, const DblVectorL& keys, int flags,
                             int* naTotal) {
  return group_sort(n, index, markers, DblVLKeys{keys}, flags, naTotal, true, true);
}
int group_sort_runs_na_strn(int n, int* index, uint8_t* markers, const StrnVector& keys, int flags,
                            int* naTotal) {
  return group_sort(n, index, markers, StrnKeys{keys}, flags, naTotal, true, true);
}
int group_sort_runs_na_strnvl(int n, int* index, uint8_t* markers, const StrnVectorL& keys, int flags,
                              int* naTotal) {
  return group_sort(n, index, markers, StrnVLKeys{keys}, flags, naTotal, true, true);
}

int mark_runs_double(int n, uint8_t* markers, const double* keys, const int* index, int flags) {
  return mark_runs(n, markers, DoubleKeys{keys}, index, flags);
}
int mark_runs_string(int n, uint8_t* markers, const StrnVector& keys, const int* index, int flags) {
  return mark_runs(n, markers, StrnKeys{keys}, index, flags);
}

// ---------------------------------------------------------------- sorting by series

int sort_index_by_series(int n, int* index, uint8_t* markers, const ISortSeries& series, int lag, int flags) {
  if (series.IsAlpha()) return group_sort_runs_strnvl(n, index, markers, series.TextView(lag), flags);
  const DblVectorL v = series.ValueView(lag);
  // Only the data pointer goes on, so the view must be contiguous and hold every row listed in
  // index.
  return group_sort_runs(n, index, markers, v.data, flags);
}

int sort_index_by_series_na(int n, int* index, uint8_t* markers, const ISortSeries& series, int lag, int flags,
                            int* naCount) {
  if (series.IsAlpha()) {
    const StrnVectorL v = series.TextView(lag);
    // A lag can shift a row outside the series, so lagged keys go through the source that checks
    // IsValid; at lag 0 the rows are read directly.
    if (lag != 0) return group_sort_runs_na_strnvl(n, index, markers, v, flags, naCount);
    return group_sort_runs_na_strn(n, index, markers, v, flags, naCount);
  }
  const DblVectorL v = series.ValueView(lag);
  // The same split for numbers also changes what is NA: any NaN at lag 0, but only the exact
  // pattern or a row that is not valid under a lag.
  if (lag != 0) return group_sort_runs_na_dblvl(n, index, markers, v, flags, naCount);
  return group_sort_runs_na(n, index, markers, v.data, flags, naCount);
}

namespace {

// With no keys, nothing can be split: existing runs are just counted by their nonzero markers, or
// the whole array becomes one run.
int whole_array_one_run(int n, uint8_t* markers, int flags) {
  if (n <= 0) return 0;
  if (flags & kSortWithinRuns) {
    int runs = 0;
    for (int p = 0; p < n; ++p) runs += markers[p] != 0;
    return runs;
  }
  for (int p = 0; p < n - 1; ++p) markers[p] = 0;
  markers[n - 1] = 1;
  return 1;
}

}  // namespace

int sort_index_by_series_list(int n, int* index, uint8_t* markers, const ISortSeriesList& list, int flags) {
  const int m = list.MemberCount();
  if (m == 0) return whole_array_one_run(n, markers, flags);
  int runs = 0;
  // The first member sorts under the caller's flags and each later one only inside the runs left
  // before it. Keys (2,b), (1,z), (2,a) are first ordered 1, 2, 2 with markers 1, 0, 2; the second
  // pass swaps the last two and leaves 2, 1, 3. Every pass recounts all runs, so the last result
  // is the total.
  for (int i = 0; i < m; ++i)
    runs = sort_index_by_series(n, index, markers, list.Member(i), list.MemberLag(i),
                                i == 0 ? flags : (flags | kSortWithinRuns));
  return runs;
}

int sort_index_by_series_list_na(int n, int* index, uint8_t* markers, const ISortSeriesList& list, int flags,
                                 int* naTotal) {
  if (naTotal) *naTotal = 0;
  const int m = list.MemberCount();
  if (m == 0) return whole_array_one_run(n, markers, flags);
  int runs = 0;
  for (int i = 0; i < m; ++i) {
    int na = 0;
    runs = sort_index_by_series_na(n, index, markers, list.Member(i), list.MemberLag(i),
                                   i == 0 ? flags : (flags | kSortWithinRuns), &na);
    // The total is over keys, not rows: an observation that is NA in two members counts twice.
    if (naTotal) *naTotal += na;
  }
  return runs;
}

// ---------------------------------------------------------------- dropping NA rows

int alpha_drop_empty_rows(int* out, const int* in, int n, const StrnVectorL& keys, int first, int second) {
  // With no text at all every row is dropped and out is not written.
  if (!keys.HasData()) return n;
  const int hiOff = first > second ? first : second, loOff = first > second ? second : first;
  long verifiedLo = 1, verifiedHi = 0;  // rows known to hold text (empty range at start)
  long failed = -1;
  bool haveFail = false;
  int kept = 0;
  for (int e = 0; e < n; ++e) {
    const int d = in[e];
    const long lo = static_cast<long>(d) + loOff, hi = static_cast<long>(d) + hiOff;
    // One failing row is remembered, so later windows that contain it are skipped without a read.
    if (haveFail && failed >= lo && failed <= hi) continue;
    bool ok = true;
    // Scanning down from the top finds the highest failing row, which rules out the most windows
    // of an ascending index: with offsets -2 to 0 and row 10 empty, entry 10 fails and entries 11
    // and 12 are skipped at once.
    for (long r = hi; r >= lo; --r) {
      if (r >= verifiedLo && r <= verifiedHi) continue;
      const bool inside = r >= 0 && r < keys.count;
      if (!inside || keys.Key(static_cast<int>(r)).IsEmpty()) {
        failed = r, haveFail = true, ok = false;
        break;
      }
    }
    if (!ok) continue;
    // Ranges are joined only when they overlap or touch, so that no unchecked row lies between
    // them: 3..5 and 6..8 become 3..8, while 8..10 after 3..5 replaces it.
    if (lo <= verifiedHi + 1 && hi >= verifiedLo - 1 && verifiedLo <= verifiedHi) {
      verifiedLo = std::min(verifiedLo, lo), verifiedHi = std::max(verifiedHi, hi);
    } else {
      verifiedLo = lo, verifiedHi = hi;
    }
    // kept never passes e, so out may be the same array as in; varlist_drop_na_rows depends on
    // this.
    out[kept++] = d;
  }
  return n - kept;
}

int series_drop_na_rows(int* out, const int* in, int n, const ISortSeries& series, int lag) {
  if (series.IsAlpha()) return alpha_drop_empty_rows(out, in, n, series.TextView(lag), 0, 0);
  const DblVectorL v = series.ValueView(lag);
  int kept = 0;
  for (int e = 0; e < n; ++e) {
    const int d = in[e];
    // Null data drops every row, and the row is checked before it is read. Here any NaN counts as
    // missing, with or without a lag.
    if (v.data == nullptr || !v.IsValid(d) || is_nan_value(v.data[static_cast<long>(d) * v.stride])) continue;
    out[kept++] = d;
  }
  return n - kept;
}

int varlist_drop_na_rows(int* out, const int* in, int n, const ISortSeriesList& list) {
  const int m = list.MemberCount();
  if (m == 0) {
    for (int e = 0; e < n; ++e) out[e] = in[e];
    return 0;
  }
  int dropped = 0, remaining = n;
  for (int i = 0; i < m; ++i) {
    // The first pass reads in and the later ones filter out in place, looking only at the
    // survivors, so a row missing in several members is counted once.
    const int d = series_drop_na_rows(out, i == 0 ? in : out, remaining, list.Member(i), list.MemberLag(i));
    dropped += d;
    remaining -= d;
  }
  return dropped;
}

// ---------------------------------------------------------------- selection

namespace {

// Ranges of at most this many entries are finished by a simple sort instead of further
// partitioning.
constexpr int kSelectLimit = 6;

template <class T, class Order>
void select_kth(T* a, int n, int k, const Order& o) {
  // A k outside the array leaves it untouched. Otherwise k and k - 1 both end up holding what a
  // full sort would put there, smaller keys lie before them and larger ones after.
  if (n <= 0 || k < 0 || k >= n) return;
  int lo = 0, hi = n - 1;
  while (hi - lo + 1 > kSelectLimit) {
    const auto [j, i] = partition(a, lo, hi, o);
    if (k <= j)
      hi = j;  // the pivot at j is the largest of lo .. j, so position k - 1 stays right
    else if (k >= i)
      lo = i;
    else
      return;  // k holds a key equal to the pivot, and k - 1 the pivot itself
  }
  // Orders lo to k only; what follows k is not smaller but stays unordered. If lo equals k,
  // position k - 1 was already settled by an earlier partition.
  for (int p = lo; p <= k; ++p) {
    int m = p;
    for (int q = p + 1; q <= hi; ++q)
      if (o.cmp(a[q], a[m]) < 0) m = q;
    std::swap(a[p], a[m]);
  }
}

// Brings the largest key of [lo, hi] to hi.
template <class Order>
void max_to_end(int* a, int lo, int hi, const Order& o) {
  // An empty range is normal here: the pivot may have nothing to its left.
  if (hi < lo) return;
  int m = hi;
  for (int q = lo; q < hi; ++q)
    if (o.cmp(a[q], a[m]) > 0) m = q;
  std::swap(a[m], a[hi]);
}

}  // namespace

// Not tabrix::sel::select_kth: that one leaves position k - 1 unordered, medians read k - 1 and k.
void dselect(int n, double* values, int k) { select_kth(values, n, k, ValueOrder{}); }

void index_select(int n, int* index, const double* values, int k) {
  select_kth(index, n, k, IndexOrder<DoubleKeys>{DoubleKeys{values}});
}

// Finds the first position in key order where the running weight reaches target, without a full
// sort. Weights 1, 2, 3 on ascending keys with target 2.5 give position 1 and *before = 1. The
// position before the answer holds the next key down, so callers can interpolate.
int index_select_weighted(int n, int* index, const double* values, const double* weights, double target,
                          double* before) {
  const DoubleKeys keys{values};
  const IndexOrder<DoubleKeys> o{keys};
  int lo = 0, hi = n - 1;
  double acc = 0.0;  // weight of positions below lo
  while (hi - lo + 1 > kSelectLimit) {
    const auto [j, i] = partition(index, lo, hi, o);
    double wl = 0.0;
    for (int p = lo; p < j; ++p) wl += weights[index[p]];
    // The left part alone reaches the target, so the pivot block can be left out of the search.
    if (acc + wl >= target) {
      hi = j - 1;
      continue;
    }
    double wm = 0.0;
    for (int p = j; p < i; ++p) wm += weights[index[p]];
    if (acc + wl + wm >= target) {
      // The answer has the pivot's key; the left part's largest key goes next to it.
      max_to_end(index, lo, j - 1, o);
      double c = acc + wl;
      // c grows one weight at a time, while the test above added the block as a sum, so rounding
      // can end this loop without a hit; the search then goes on to the right.
      for (int p = j; p < i; ++p) {
        const double w = weights[index[p]];
        if (c + w >= target) {
          if (before) *before = c;
          return p;
        }
        c += w;
      }
    }
    acc += wl + wm;
    lo = i;
  }
  insertion_sort(index, lo, hi, o);
  for (int p = lo; p <= hi; ++p) {
    const double w = weights[index[p]];
    if (acc + w >= target) {
      if (before) *before = acc;
      return p;
    }
    acc += w;
  }
  // The target lies above the summed weight; *before then holds the weight that was reached.
  if (before) *before = acc;
  return -1;
}

// ---------------------------------------------------------------- medians and quantiles

namespace {

double mix(double lower, double upper, double wUpper) {
  // Equal neighbours return exactly, since the weighted sum could round away from their value and
  // would turn infinities with a zero weight into NaN.
  if (lower == upper) return upper;
  return (1.0 - wUpper) * lower + wUpper * upper;
}

double weight_total(int n, const int* index, const double* weights) {
  double w = 0.0;
  for (int i = 0; i < n; ++i) w += weights[index[i]];
  return w;
}

// First position whose cumulative weight reaches target; *before the weight before it.
int find_weighted(int n, int* index, const double* values, const double* weights, double target, bool sorted,
                  double* before) {
  // Unsorted input is permuted by the selection; sorted input is only walked. That walk leaves
  // *before unset when it returns -1, so callers test the position first.
  if (!sorted) return index_select_weighted(n, index, values, weights, target, before);
  double c = 0.0;
  for (int p = 0; p < n; ++p) {
    const double w = weights[index[p]];
    if (c + w >= target) {
      *before = c;
      return p;
    }
    c += w;
  }
  return -1;
}

}  // namespace

double dmedian(int n, double* values, bool sorted) {
  if (n <= 0) return na_value();
  // For n = 4, k is 2 and positions 1 and 2 are averaged; one dselect call settles both. Halving
  // each value before adding keeps large values from overflowing.
  const int k = n / 2;
  if (!sorted) dselect(n, values, k);
  if (n % 2 == 1) return values[k];
  const double a = values[k - 1], b = values[k];
  return a == b ? b : 0.5 * a + 0.5 * b;
}

double dmedian_na(int n, double* values, int* naCount) {
  // NaN values go to the front, so the median works on the tail. If all are NaN the tail is empty
  // and the result is NA.
  const int c = tabrix::sel::partition_nan(n, values, true);
  if (naCount) *naCount = c;
  return dmedian(n - c, values + c, false);
}

double index_median(int n, int* index, const double* values, const double* weights, bool sorted) {
  if (n <= 0) return na_value();
  if (weights == nullptr) {
    const int k = n / 2;
    if (!sorted) index_select(n, index, values, k);
    if (n % 2 == 1) return values[index[k]];
    const double a = values[index[k - 1]], b = values[index[k]];
    return a == b ? b : 0.5 * a + 0.5 * b;
  }
  const double W = weight_total(n, index, weights);
  if (!std::isfinite(W) || !(W > 0.0)) return na_value();
  // With unit weights this matches the plain median: W = 4 gives c = 2.5, found at position 2 with
  // e = 2, so the two middle values are mixed half and half. A total below 1 puts c above W and
  // yields NA.
  const double c = 0.5 * W + 0.5;
  double e = 0.0;
  const int k = find_weighted(n, index, values, weights, c, sorted, &e);
  if (k < 0) return na_value();
  // Once c is a full unit into the entry's weight, or there is no entry before it, its value
  // stands alone.
  if (c - e >= 1.0 || k == 0) return values[index[k]];
  return mix(values[index[k - 1]], values[index[k]], c - e);
}

double index_median_na(int n, int* index, const double* values, const double* weights, int* naCount) {
  const int c = index_partition_nan(n, index, values, true);
  if (naCount) *naCount = c;
  return index_median(n - c, index + c, values, weights, false);
}

// Each type fixes a and b so that the 1-based position is b * p + a: type 5 with n = 5 and p =
// 0.25 gives 4 * 0.25 + 1 = 2. An unknown type gives NA, which position_inside later refuses.
void quantile_definition(int type, double n, double* a, double* b) {
  switch (type) {
    case 0: *a = 0.5, *b = n; break;
    case 1: *a = 0.0, *b = n; break;
    case 2: *a = 0.0, *b = n + 1.0; break;
    case 3: *a = 0.375, *b = n + 0.25; break;
    case 4: *a = 1.0 / 3.0, *b = n + 1.0 / 3.0; break;
    case 5: *a = 1.0, *b = n - 1.0; break;
    default: *a = na_value(), *b = na_value(); break;
  }
}

void quantile_definition_offsets(int type, double* a, double* c) {
  double b = 0.0;
  // With n = 0 only the constant part of b is left, so the position can be written as (n + c) * p
  // + a.
  quantile_definition(type, 0.0, a, &b);
  *c = b;
}

double quantile_position(int type, double n, double p) {
  double a, b;
  quantile_definition(type, n, &a, &b);
  return b * p + a;
}

namespace {

// The unweighted quantile from values already selected so that positions j - 1 and j hold the
// j-th and (j+1)-th smallest.
template <class At>
double quantile_from_order(double h, const At& at) {
  // h counts from 1 and at() from 0: h = 2.25 mixes 0.75 of at(1) with 0.25 of at(2). A whole h
  // returns before at(j) is read, which for h = n would be past the end.
  const int j = static_cast<int>(std::floor(h));
  const double g = h - j;
  if (g == 0.0) return at(j - 1);
  return mix(at(j - 1), at(j), g);
}

// 0-based position that the quantile at h needs selected.
int needed_position(double h) {
  // Selecting j also settles j - 1, so a fractional h needs one selection for its two values.
  const int j = static_cast<int>(std::floor(h));
  return h - j == 0.0 ? j - 1 : j;
}

// Positions are not clamped to the ends; a p that falls outside gives NA. A NaN h fails both
// comparisons.
bool position_inside(double h, double n) { return h >= 1.0 && h <= n; }

}  // namespace

double dquantile(int n, double* values, double p, int type, bool sorted, int* position) {
  if (n <= 0) return na_value();
  const double h = quantile_position(type, n, p);
  if (!position_inside(h, n)) return na_value();
  const int j = static_cast<int>(std::floor(h));
  if (!sorted) dselect(n, values, needed_position(h));
  // The 1-based lower position. It is left unset when the result is NA because of n or h.
  if (position) *position = j;
  return quantile_from_order(h, [&](int q) { return values[q]; });
}

double dquantile_na(int n, double* values, double p, int type, int* naCount) {
  const int c = tabrix::sel::partition_nan(n, values, true);
  if (naCount) *naCount = c;
  return dquantile(n - c, values + c, p, type, false, nullptr);
}

double quantile_select(int n, int* index, const double* values, double p, int type, const double* weights,
                       bool sorted) {
  if (n <= 0) return na_value();
  if (weights == nullptr) {
    const double h = quantile_position(type, n, p);
    if (!position_inside(h, n)) return na_value();
    if (!sorted) index_select(n, index, values, needed_position(h));
    return quantile_from_order(h, [&](int q) { return values[index[q]]; });
  }
  const double W = weight_total(n, index, weights);
  if (!(W > 0.0)) return na_value();
  // The total weight takes the place of n, so unit weights reproduce the unweighted result.
  const double h = quantile_position(type, W, p);
  if (!position_inside(h, W)) return na_value();
  double e = 0.0;
  const int k = find_weighted(n, index, values, weights, h, sorted, &e);
  if (k < 0) return na_value();
  // d is how far h reaches into the entry's weight: with e = 2 and weight 3, h = 2.25 mixes in a
  // quarter of this value, while h = 3.5 takes it alone.
  const double d = h - e;
  if (d >= 1.0 || k == 0) return values[index[k]];
  return mix(values[index[k - 1]], values[index[k]], d);
}

double index_quantile_na(int n, int* index, const double* values, double p, int type, const double* weights,
                         int* naCount) {
  const int c = index_partition_nan(n, index, values, true);
  if (naCount) *naCount = c;
  return quantile_select(n - c, index + c, values, p, type, weights, false);
}

void quantile_select_many(int count, double* out, int outStride, int n, int* index, const double* values,
                          const double* probabilities, int type, const double* weights, bool sorted) {
  if (count <= 0) return;
  if (weights != nullptr) {
    for (int q = 0; q < count; ++q)
      out[static_cast<long>(q) * outStride] = quantile_select(n, index, values, probabilities[q], type, weights, sorted);
    return;
  }
  // Many probabilities for few entries make one full sort the choice: 3 of them with n = 140 sort,
  // since 140 < 150. The limit of 50 also bounds the two arrays below.
  if (count > 50 || static_cast<long>(n) < 50L * count) {
    if (!sorted) sort_index_by_value(n, index, values, 0);
    for (int q = 0; q < count; ++q)
      out[static_cast<long>(q) * outStride] = quantile_select(n, index, values, probabilities[q], type, nullptr, true);
    return;
  }
  // Shared selection (count <= 50): the middle probability over the whole range, smaller ones
  // inside the prefix left by the previous one, larger ones inside the suffix from the middle.
  const DoubleKeys keys{values};
  const IndexOrder<DoubleKeys> o{keys};
  double h[50];
  int order[50];
  int valid = 0;
  for (int q = 0; q < count; ++q) {
    h[q] = quantile_position(type, n, probabilities[q]);
    // Every result starts as NA, so probabilities whose position falls outside need no further
    // step.
    out[static_cast<long>(q) * outStride] = na_value();
    if (position_inside(h[q], n)) order[valid++] = q;
  }
  if (valid == 0) return;
  // Starting from the probability nearest 0.5 splits the array for the selections on both sides.
  int mid = order[0];
  for (int v = 1; v < valid; ++v)
    if (std::fabs(probabilities[order[v]] - 0.5) < std::fabs(probabilities[mid] - 0.5)) mid = order[v];
  // Sort the valid probabilities by position (insertion sort keeps the listed order among ties).
  for (int v = 1; v < valid; ++v) {
    const int x = order[v];
    int w = v - 1;
    while (w >= 0 && h[order[w]] > h[x]) order[w + 1] = order[w], --w;
    order[w + 1] = x;
  }
  int midAt = 0;
  while (order[midAt] != mid) ++midAt;
  auto at = [&](int q) { return values[index[q]]; };
  const int midPos = needed_position(h[mid]);
  select_kth(index, n, midPos, o);
  out[static_cast<long>(mid) * outStride] = quantile_from_order(h[mid], at);
  // Going down, h falls, so pos never exceeds prefixEnd and each selection works on a range no
  // longer than the last.
  int prefixEnd = midPos;  // selections below work in [0, prefixEnd]
  for (int v = midAt - 1; v >= 0; --v) {
    const int q = order[v];
    const int pos = needed_position(h[q]);
    select_kth(index, prefixEnd + 1, pos, o);
    out[static_cast<long>(q) * outStride] = quantile_from_order(h[q], at);
    prefixEnd = pos;
  }
  for (int v = midAt + 1; v < valid; ++v) {
    const int q = order[v];
    const int pos = needed_position(h[q]);
    // The array now starts at midPos, so the position is made relative to it; the ascending order
    // of h keeps it from going negative.
    select_kth(index + midPos, n - midPos, pos - midPos, o);
    out[static_cast<long>(q) * outStride] = quantile_from_order(h[q], at);
  }
}

int quantile_select_many_na(int count, double* out, int outStride, int n, int* index, const double* values,
                            const double* probabilities, int type, const double* weights) {
  const int c = index_partition_nan(n, index, values, true);
  quantile_select_many(count, out, outStride, n - c, index + c, values, probabilities, type, weights, false);
  return c;
}

// ---------------------------------------------------------------- vector helpers

int count_equal(int n, const int* index, const double* values, double x) {
  int c = 0;
  // An NA never equals anything under ==, so it has to be counted by its own test.
  if (is_na(x)) {
    for (int i = 0; i < n; ++i) c += is_na(values[index[i]]);
  } else {
    for (int i = 0; i < n; ++i) c += values[index[i]] == x;
  }
  return c;
}

void vireverse(int n, int* values, int stride) {
  // With n of 0 or 1 the loop does not run; an odd middle element stays in place.
  for (long p = 0, q = static_cast<long>(n - 1); p < q; ++p, --q)
    std::swap(values[p * stride], values[q * stride]);
}

void dbl_vector_power(DblVector& result, const DblVector& source, double exponent) {
  // The powers go into a fresh vector, so result may be source itself.
  DblVector fresh(source.count);
  for (int i = 0; i < source.count && fresh.data; ++i) fresh[i] = std::pow(source[i], exponent);
  result = fresh;
}
