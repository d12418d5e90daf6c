/*
 * Turns one classifying key into category numbers and merges them into cell codes that several
 * keys can share. Distinct-value binning sorts the index once and steps the category at each run
 * end. Quantile and range binning first move missing entries to one end of the index, then find
 * boundaries in the rest. Both pass the bin sizes to one finishing step, which handles the NA
 * slot, descending order and the codes. The index is reordered in place throughout, and codes are
 * assigned by walking it, so it must list observations bin by bin before that walk starts.
 */
#include "data/merge/binning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"
#include "data/merge/nice_bin_scale.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Plain values: every NaN is missing.
struct PlainKeys {
  const double* values;
  double at(int obs) const { return values[obs]; }
  bool na(int obs) const { return std::isnan(values[obs]); }
  void sort(int n, int* index) const { sort_index_by_value(n, index, values, 0); }
};
// A lagged view: missing when the lagged observation lies outside the series or is exactly NA.
struct LaggedKeys {
  // Held by reference, so the view must outlive this adapter; the adapters here live only for the
  // duration of one call.
  const DblVectorL& view;
  double at(int obs) const { return view.data[static_cast<long>(obs) * view.stride]; }
  // The range test comes first, so a lagged position outside the series is never read.
  bool na(int obs) const { return !view.IsValid(obs) || IsNAExact(at(obs)); }
  void sort(int n, int* index) const { index_sort_dblvl(n, index, view, 0); }
};

int& cell_of(const CellCodes& cells, int obs) { return cells.codes[cells.rowMap ? cells.rowMap[obs] : obs]; }

// With kBinFastest the old code is scaled to make room: code 2, category 1 and 3 categories give 1
// + 3 * 2 = 7. Otherwise the new key is the slower one: code 3, category 2 and multiplier 4 give 3
// + 8 = 11. A multiplier below 2 overwrites the code, so the first key needs no initialised codes
// in that mode, while kBinFastest reads the old code even for the first key.
void add_category(const CellCodes& cells, int obs, int c, int categories, int flags, int multiplier) {
  int& code = cell_of(cells, obs);
  if (flags & kBinFastest)
    code = c + categories * code;
  else if (multiplier >= 2)
    code += c * multiplier;
  else
    code = c;
}

// The sort argument hides the key type: it must order the index, mark the last entry of each run
// in runFlags, report the NA count and return the number of runs.
template <class Sort>
int categorise_runs(CellCodes cells, int n, int* index, uint8_t* runFlags, int* flags, int limit, int multiplier,
                    Sort sort) {
  int nas = 0;
  const int groups = sort(n, index, runFlags, *flags & (kBinDescending | kBinNAFirst | kBinWithinRuns), &nas);
  // Too many groups: the index and run flags are already rewritten, but the caller's flags and
  // codes are not.
  if (groups > limit) return groups;
  int categories = groups;
  int first = 0;
  if (nas > 0) {
    *flags |= kBinHadNA;
  } else if (*flags & kBinKeepNACategory) {
    ++categories;  // an empty NA category, 0 when NA comes first, else after the last
    if (*flags & kBinNAFirst) first = 1;
  }
  // Counted after the NA category, and no observation gets its number. It must be included before
  // the codes are built, because kBinFastest scales by the full count.
  if (*flags & kBinTotalCategory) ++categories;
  if (cells.codes != nullptr) {
    // The category steps up after a run's last entry, so that entry still belongs to its own run.
    int c = first;
    for (int p = 0; p < n; ++p) {
      add_category(cells, index[p], c, categories, *flags, multiplier);
      if (runFlags[p] != 0) ++c;
    }
  }
  return categories;
}

// Moves the NA entries aside unless the flags say there are none; the non-NA part is returned.
struct NonNAPart {
  int* index;
  int count;
  int nas;
};
template <class Keys>
NonNAPart set_na_aside(int n, int* index, const Keys& keys, int flags) {
  // The whole index counts as non-missing and no key is tested here.
  if (flags & kBinNoNAGroup) return {index, n, 0};
  const bool front = (flags & kBinNAFirst) != 0;
  // One partition serves both cases: with front set the missing entries satisfy the predicate and
  // move to the start, otherwise the present ones do. Being stable, it keeps the incoming order
  // inside both parts.
  int* split = std::stable_partition(index, index + n, [&](int obs) { return keys.na(obs) == front; });
  const int before = static_cast<int>(split - index);
  const int nas = front ? before : n - before;
  return {front ? index + nas : index, n - nas, nas};
}

// Fills groupSizes from the bin sizes and the NA count, reverses for descending order, assigns
// the codes and returns the category count.
int finish_bins(CellCodes cells, int n, int* index, int* groupSizes, const std::vector<int>& binSizes, int nas,
                int* flags, int multiplier) {
  const int bins = static_cast<int>(binSizes.size());
  // With kBinNoNAGroup there is no NA entry in groupSizes, so it gets as many entries as there are
  // bins instead of one more.
  const bool naSlot = !(*flags & kBinNoNAGroup);
  const bool naFirst = (*flags & kBinNAFirst) != 0;
  int G = 0;
  int naPos = -1;
  if (naSlot && naFirst) naPos = G, groupSizes[G++] = nas;
  for (int b = 0; b < bins; ++b) groupSizes[G++] = binSizes[b];
  if (naSlot && !naFirst) naPos = G, groupSizes[G++] = nas;
  // Index and sizes are reversed together, so each group still covers its own stretch of the
  // index. An NA group moves to the opposite end: with 4 groups, position 0 becomes 3.
  if (*flags & kBinDescending) {
    std::reverse(index, index + n);
    std::reverse(groupSizes, groupSizes + G);
    if (naPos >= 0) naPos = G - 1 - naPos;
  }
  int categories = G;
  int first = 0;
  int droppedSlot = -1;
  if (!naSlot) {
    if (*flags & kBinKeepNACategory) {
      ++categories;
      if (naFirst) first = 1;
    }
  } else if (nas > 0) {
    *flags |= kBinHadNA;
  } else if (!(*flags & kBinKeepNACategory)) {
    // An empty NA group keeps its zero in groupSizes but uses up no category number, so the bins
    // after it are numbered without a gap.
    --categories;
    droppedSlot = naPos;
  }
  if (*flags & kBinTotalCategory) ++categories;
  if (cells.codes != nullptr) {
    int c = first, p = 0;
    // Position p runs on through the whole index, with each group taking the next groupSizes[g]
    // entries. A dropped slot has size 0, so skipping it leaves p in step.
    for (int g = 0; g < G; ++g) {
      if (g == droppedSlot) continue;
      for (int e = 0; e < groupSizes[g]; ++e, ++p) add_category(cells, index[p], c, categories, *flags, multiplier);
      ++c;
    }
  }
  return categories;
}

// Boundary (count of values below) of one cut at 1-based position h over n sorted values,
// not before the previous boundary.
template <class Keys>
int quantile_boundary(double h, int n, const int* index, const Keys& keys, int previous, bool rightClosed) {
  // Also the way out for an empty key: n = 0 gives h = 0.5, so the index is never read.
  if (h < 1.0) return previous;
  if (h > n) return n;
  const int k = static_cast<int>(std::floor(h));  // the k-th smallest sits at position k - 1
  const double v = keys.at(index[k - 1]);
  // The cut falls between two different values, so there is no tie to settle and the boundary
  // follows the k-th value.
  if (h != k && k < n && keys.at(index[k]) != v) return std::max(previous, k);
  // A run of equal values must stay in one bin, so its whole extent from o to w is found and its
  // middle position compared with h. For values 1, 2, 2, 3 and h = 2.5 the run is o = 1, w = 2
  // with middle 1.5; 1.5 + 1 equals h, so the boundary is 3 when right closed and 1 otherwise.
  int o = k - 1, w = k - 1;
  while (o > previous && keys.at(index[o - 1]) == v) --o;
  while (w + 1 < n && keys.at(index[w + 1]) == v) ++w;
  if (o < previous) return previous;  // an earlier cut already placed this run
  const double D = (o + w) / 2.0;
  const bool after = rightClosed ? D + 1.0 <= h : D + 1.0 < h;
  return std::max(previous, after ? w + 1 : o);
}

// The same boundary without a sorted index: index[previous, n) holds the values not yet binned,
// all of them at least as large as those before. The k-th smallest is selected in that part and
// its run of equal values counted; then the part is split at the boundary, which always falls
// between two different values.
template <class Keys>
int quantile_boundary_by_selection(double h, int n, int* index, const Keys& keys, int previous, bool rightClosed) {
  if (h < 1.0) return previous;
  if (h > n) return n;
  const int k = static_cast<int>(std::floor(h));
  // The k-th value was already binned by an earlier cut, and selecting below the start of the
  // remaining part would be out of range.
  if (k - 1 < previous) return previous;
  const auto less = [&](int a, int b) { return keys.at(a) < keys.at(b); };
  // Positions before previous stay untouched, which keeps finished bins intact and shrinks the
  // work from cut to cut.
  std::nth_element(index + previous, index + (k - 1), index + n, less);
  const double v = keys.at(index[k - 1]);
  // Selection may leave values equal to v anywhere on their side of position k - 1, so they are
  // counted rather than scanned as neighbours. The counts give the same o and w as a sorted index
  // would.
  int equalBefore = 0, equalAfter = 0;
  for (int p = previous; p < k - 1; ++p) equalBefore += keys.at(index[p]) == v;
  for (int p = k; p < n; ++p) equalAfter += keys.at(index[p]) == v;
  const int o = k - 1 - equalBefore, w = k - 1 + equalAfter;
  bool after;
  if (h != k && equalAfter == 0 && k < n) {
    after = true;  // different values on both sides of floor(h): the boundary follows the k-th
  } else {
    const double D = (o + w) / 2.0;
    after = rightClosed ? D + 1.0 <= h : D + 1.0 < h;
  }
  // This restores the precondition of the next cut: everything left of the returned boundary is
  // smaller than everything right of it.
  int* split = std::partition(index + previous, index + n,
                              [&](int obs) { return after ? keys.at(obs) <= v : keys.at(obs) < v; });
  return static_cast<int>(split - index);
}

// Splits index[lo, hi) by edges[ea, eb): the middle edge first, then each side by its own edges.
template <class Keys>
void count_by_edges(int* index, int lo, int hi, const Keys& keys, const double* edges, int ea, int eb,
                    bool rightClosed, int* boundaries) {
  // Edges must ascend, since each half is searched only with the edges on its side. Splitting at
  // the middle edge first means a value passes through roughly log2(edges) partitions instead of
  // one per edge.
  if (ea >= eb) return;
  constexpr double kTolerance = 6.661338147750939e-16;  // 3 x 2^-52
  const int mid = ea + (eb - ea) / 2;
  const double x = edges[mid];
  // Values within a relative tolerance of the edge count as on the edge.
  const double limit = rightClosed ? x + std::fabs(x) * kTolerance : x - std::fabs(x) * kTolerance;
  // The tolerance absorbs rounding: 0.1 + 0.2 lies about 5.6e-17 above 0.3, within 0.3 * 6.7e-16,
  // so right closed bins put it below the edge 0.3. An edge of 0 has no tolerance.
  int* split = std::partition(index + lo, index + hi, [&](int obs) {
    const double v = keys.at(obs);
    return rightClosed ? v <= limit : v < limit;
  });
  const int at = static_cast<int>(split - index);
  // Both lo and hi are positions in the whole non-NA part, so this is already the total count of
  // values below the edge.
  boundaries[mid] = at;
  count_by_edges(index, lo, at, keys, edges, ea, mid, rightClosed, boundaries);
  count_by_edges(index, at, hi, keys, edges, mid + 1, eb, rightClosed, boundaries);
}

template <class Keys>
int quantile_bins(CellCodes cells, int n, const Keys& keys, int* index, int* groupSizes, int bins,
                  const double* probabilities, int* flags, int multiplier) {
  // At least one bin, which keeps the sizes of p and sizes valid; a single bin has no cuts and
  // takes all non-missing values.
  bins = std::max(bins, 1);
  // A cut probability that is NaN or outside [0, 1] would place no boundary: refuse it.
  for (int i = 0; probabilities && i + 1 < bins; ++i)
    if (!(probabilities[i] >= 0.0 && probabilities[i] <= 1.0)) {
      // Returns before the index, the flags or the codes are touched.
      SetError(kErrProbability);
      return 0;
    }
  const NonNAPart part = set_na_aside(n, index, keys, *flags);
  std::vector<double> p(bins - 1);
  for (int i = 1; i < bins; ++i) p[i - 1] = probabilities ? probabilities[i - 1] : static_cast<double>(i) / bins;
  // Boundaries are placed from low to high, so decreasing cuts are turned round and the toggled
  // bit makes finish_bins reverse the outcome. The toggle remains in the caller's flags. Only the
  // first and last cut are compared, so the cuts must run in one direction.
  if (bins > 2 && p.front() > p.back()) {
    std::reverse(p.begin(), p.end());
    *flags ^= kBinDescending;
  }
  // Large keys place only the order statistics that the cuts need.
  const bool select = part.count >= 50L * bins;
  // With 5 bins, sorting is used below 250 values. From there on the index is only grouped by bin,
  // and the order inside a bin is unspecified.
  if (!select) keys.sort(part.count, part.index);
  std::vector<int> sizes(bins);
  int previous = 0;
  for (int i = 0; i + 1 < bins; ++i) {
    // The half shifts a share to a 1-based position: 10 values at 0.5 give h = 5.5, between the
    // 5th and 6th, while 5 values give h = 3, exactly on the middle one.
    const double h = part.count * p[i] + 0.5;
    const bool rightClosed = (*flags & kBinRightClosed) != 0;
    const int b = select ? quantile_boundary_by_selection(h, part.count, part.index, keys, previous, rightClosed)
                         : quantile_boundary(h, part.count, part.index, keys, previous, rightClosed);
    sizes[i] = b - previous;
    previous = b;
  }
  // The last bin takes the remainder, so the sizes sum to the non-NA count even when ties leave
  // some bins empty.
  sizes[bins - 1] = part.count - previous;
  return finish_bins(cells, n, index, groupSizes, sizes, part.nas, flags, multiplier);
}

template <class Keys>
int range_bins(CellCodes cells, int n, const Keys& keys, int* index, int* groupSizes, int* binCount, double* edges,
               double* lowerBound, double* upperBound, int* flags, int multiplier) {
  const NonNAPart part = set_na_aside(n, index, keys, *flags);
  int bins = *binCount;
  if (bins < 0) {
    // Started inverted, so the first value replaces both; with no values they stay infinite and
    // are not handed to NiceBinScale.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int i = 0; i < part.count; ++i) {
      lo = std::min(lo, keys.at(part.index[i]));
      hi = std::max(hi, keys.at(part.index[i]));
    }
    NiceBins scale;
    if (part.count == 0) {
      scale.width = 1.0;
    } else {
      scale = NiceBinScale(-bins, lo, hi);
    }
    bins = scale.count;
    // Edges are multiples of the width rather than running sums, so rounding does not build up.
    // Start 2, width 5 and 3 bins give edges 15 and 20 with bounds 10 and 25.
    for (int i = 0; i + 1 < bins; ++i) edges[i] = (scale.start + i + 1) * scale.width;
    if (scale.width > 0.0) {
      *lowerBound = scale.start * scale.width;
      *upperBound = (bins + scale.start) * scale.width;
    } else {  // one bin over equal values
      *lowerBound = lo;
      *upperBound = hi;
    }
    *binCount = bins;
  } else {
    bins = std::max(bins, 1);
    *lowerBound = -std::numeric_limits<double>::infinity();
    *upperBound = std::numeric_limits<double>::infinity();
  }
  std::vector<int> boundaries(bins + 1, 0);
  boundaries[bins] = part.count;
  // boundaries[i + 1] holds the split at edge i; the first entry is 0.
  count_by_edges(part.index, 0, part.count, keys, edges, 0, bins - 1, (*flags & kBinRightClosed) != 0,
                 boundaries.data() + 1);
  std::vector<int> sizes(bins);
  // Differences of cumulative counts: 10 values split at 3 and 7 give sizes 3, 4 and 3.
  for (int b = 0; b < bins; ++b) sizes[b] = boundaries[b + 1] - boundaries[b];
  return finish_bins(cells, n, index, groupSizes, sizes, part.nas, flags, multiplier);
}

}  // namespace

// Each overload only binds its key type's sort routine; numbering and flag handling are shared.
int CategoriseByValue(CellCodes cells, int n, const double* values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier) {
  return categorise_runs(cells, n, index, runFlags, flags, limit, multiplier,
                         [values](int m, int* idx, uint8_t* runs, int f, int* nas) {
                           return group_sort_runs_na(m, idx, runs, values, f, nas);
                         });
}

int CategoriseByValue(CellCodes cells, int n, const StrnVector& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier) {
  return categorise_runs(cells, n, index, runFlags, flags, limit, multiplier,
                         [&values](int m, int* idx, uint8_t* runs, int f, int* nas) {
                           return group_sort_runs_na_strn(m, idx, runs, values, f, nas);
                         });
}

int CategoriseByValue(CellCodes cells, int n, const DblVectorL& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier) {
  return categorise_runs(cells, n, index, runFlags, flags, limit, multiplier,
                         [&values](int m, int* idx, uint8_t* runs, int f, int* nas) {
                           return group_sort_runs_na_dblvl(m, idx, runs, values, f, nas);
                         });
}

int CategoriseByValue(CellCodes cells, int n, const StrnVectorL& values, int* index, uint8_t* runFlags, int* flags,
                      int limit, int multiplier) {
  return categorise_runs(cells, n, index, runFlags, flags, limit, multiplier,
                         [&values](int m, int* idx, uint8_t* runs, int f, int* nas) {
                           return group_sort_runs_na_strnvl(m, idx, runs, values, f, nas);
                         });
}

int CategoriseByQuantile(CellCodes cells, int n, const double* values, int* index, int* groupSizes, int bins,
                         const double* probabilities, int* flags, int multiplier) {
  return quantile_bins(cells, n, PlainKeys{values}, index, groupSizes, bins, probabilities, flags, multiplier);
}

int CategoriseByQuantile(CellCodes cells, int n, const DblVectorL& values, int* index, int* groupSizes, int bins,
                         const double* probabilities, int* flags, int multiplier) {
  return quantile_bins(cells, n, LaggedKeys{values}, index, groupSizes, bins, probabilities, flags, multiplier);
}

int CategoriseByRange(CellCodes cells, int n, const double* values, int* index, int* groupSizes, int* binCount,
                      double* edges, double* lowerBound, double* upperBound, int* flags, int multiplier) {
  return range_bins(cells, n, PlainKeys{values}, index, groupSizes, binCount, edges, lowerBound, upperBound, flags,
                    multiplier);
}

int CategoriseByRange(CellCodes cells, int n, const DblVectorL& values, int* index, int* groupSizes, int* binCount,
                      double* edges, double* lowerBound, double* upperBound, int* flags, int multiplier) {
  return range_bins(cells, n, LaggedKeys{values}, index, groupSizes, binCount, edges, lowerBound, upperBound, flags,
                    multiplier);
}

// Quickselect on the index alone; the values never move. A k outside the index leaves everything
// unchanged.
void SelectNthByIndex(int n, int* index, const double* values, int stride, int k) {
  if (k < 0 || k >= n) return;
  const auto key = [&](int i) { return values[static_cast<long>(index[i]) * stride]; };
  int lo = 0, hi = n - 1;
  // Position k stays inside lo..hi while keys outside the window are already on their proper side;
  // six or fewer entries are left to the simple pass below.
  while (hi - lo + 1 > 6) {
    // Median of first, middle and last as the pivot.
    const int mid = lo + (hi - lo) / 2;
    // These three swaps also leave a key not above the pivot at lo and one not below it at hi,
    // which stop the scans at the ends.
    if (key(mid) < key(lo)) std::swap(index[mid], index[lo]);
    if (key(hi) < key(lo)) std::swap(index[hi], index[lo]);
    if (key(hi) < key(mid)) std::swap(index[hi], index[mid]);
    const double pivot = key(mid);
    int i = lo, j = hi;
    while (i <= j) {
      while (key(i) < pivot) ++i;
      while (key(j) > pivot) --j;
      // Keys equal to the pivot are swapped as well, so both ends advance and the loop ends even
      // when all keys are equal.
      if (i <= j) std::swap(index[i++], index[j--]);
    }
    if (k <= j)
      hi = j;
    else if (k >= i)
      lo = i;
    else
      return;  // between j and i every key equals the pivot
  }
  // Selection sort that stops once position k is filled, since later entries need no order.
  for (int p = lo; p <= k; ++p) {
    int best = p;
    for (int q = p + 1; q <= hi; ++q)
      if (key(q) < key(best)) best = q;
    std::swap(index[p], index[best]);
  }
}
