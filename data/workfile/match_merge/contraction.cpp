/*
 * Reduces one group of observations to a single number or a single text by the method and NA
 * handling of a ContractSpec. ContractNumeric and ContractAlpha wrap the optional row index in
 * GroupRows, settle flagged groups, then switch on the method, handing the longer cases to the
 * helpers above them. Helpers that choose a member return its position in the group, or -1 for no
 * choice, and the caller maps it to a row. ForNumeric and ForAlpha replace unsuitable methods and
 * are meant to be applied first, since neither kernel calls them.
 */
#include "data/workfile/match_merge/contraction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"

namespace {

inline bool is_nan(double x) { return std::isnan(x); }

ContractSpec make_default(int method) {
  ContractSpec s;
  s.method = method;
  s.naHandling = kContractNASkip;
  s.quantile = dNA;
  s.quantileDefinition = 0;
  s.splitPosition = 0;
  s.splitCount = 0;
  return s;
}

// Row number of group member i.
struct GroupRows {
  // Null means that the group is the consecutive rows from start.
  const int* rowIndex;
  int start;
  int operator()(int i) const { return rowIndex ? rowIndex[start + i] : start + i; }
};

// Position (0..n-1) of the member with the smallest (earliest) or largest row among those that pass.
template <class Pass>
int extreme_row_member(int n, const GroupRows& rows, bool latest, Pass pass) {
  int best = -1;
  for (int i = 0; i < n; ++i) {
    if (!pass(i)) continue;
    // The strict comparison keeps the first of equal rows. With rows 7, 3, 9 the earliest is
    // position 1 and the latest position 2.
    if (best < 0 || (latest ? rows(i) > rows(best) : rows(i) < rows(best))) best = i;
  }
  return best;
}

// Member position of the k-th observation (1-based) from the earliest or the latest; -1 when k > n.
int split_member(int n, const GroupRows& rows, int splitPosition, bool fromLatest) {
  const int k = std::max(1, splitPosition);
  if (n <= 0 || k > n) return -1;
  // Consecutive rows are already in order, so the position is direct: with n = 5 and k = 2 it is 1
  // from the earliest and 3 from the latest.
  if (rows.rowIndex == nullptr) return fromLatest ? n - k : k - 1;
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  const int target = fromLatest ? n - k : k - 1;
  // Only the target place has to be right, so a partial ordering replaces a full sort. Positions
  // are ordered by their rows, because the caller applies rows() to the result itself.
  std::nth_element(order.begin(), order.begin() + target, order.end(),
                   [&](int a, int b) { return rows(a) < rows(b); });
  return order[target];
}

double contract_moments(int n, const double* values, const GroupRows& rows, const ContractSpec& spec) {
  const int method = spec.method;
  double S = 0.0;
  int m = 0;
  if (spec.naHandling == kContractNAKeep) {
    // Every member counts here, and one NaN makes the sum and so the mean NaN.
    m = n;
    for (int i = 0; i < n; ++i) S += values[rows(i)];
  } else {
    if (n == 0) return dNA;
    for (int i = 0; i < n; ++i) {
      const double x = values[rows(i)];
      if (!is_nan(x)) {
        S += x;
        ++m;
      }
    }
  }
  if (m < 1) return dNA;
  if (spec.naHandling == kContractNAPropagate && m < n) return dNA;
  const double g = S / m;
  // Second pass about the first-pass mean: the sums of the deviations correct its rounding.
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = values[rows(i)];
    if (is_nan(x)) continue;
    const double d = x - g;
    const double d2 = d * d;
    s1 += d;
    s2 += d2;
    s3 += d2 * d;
    s4 += d2 * d2;
  }
  // In exact arithmetic c would be 0; it is the rounding error left in g. Then t is the sum of
  // squares about the corrected mean g + c, and the skewness and kurtosis formulas shift their
  // power sums by c in the same way.
  const double c = s1 / m;
  const double t = s2 - m * c * c;
  switch (method) {
    case kContractMean: return g + c;
    case kContractVar: return t / m;
    // The divisor m - 1 would be 0 for a single value, while the variance of a single value is
    // simply 0.
    case kContractSd: return m < 2 ? dNA : std::sqrt(t / (m - 1));
    case kContractSkew: {
      const double v = t / m;
      // A group without spread has no defined shape, so NA is returned instead of dividing by
      // zero.
      if (v == 0.0) return dNA;
      return (s3 - c * (3.0 * t + m * c * c)) / m / (v * std::sqrt(v));
    }
    default: {  // kurtosis
      const double v = t / m;
      if (v == 0.0) return dNA;
      const double centred4 = s4 - ((s3 - (3.0 * t + m * c * c) * c) * 4.0 * c + 6.0 * c * c * t + c * c * m * c * c);
      return centred4 / m / (v * v);
    }
  }
}

// Median and quantile work on a list of row numbers, so the selection never has to reorder the
// caller's values. A scratch buffer given by the caller must hold n ints and is overwritten;
// without one a local vector serves.
double contract_order_statistic(int n, const double* values, const GroupRows& rows, const ContractSpec& spec,
                                int* scratch) {
  std::vector<int> own;
  int* idx = scratch;
  if (idx == nullptr) {
    own.resize(std::max(n, 1));
    idx = own.data();
  }
  for (int i = 0; i < n; ++i) idx[i] = rows(i);
  int count = n;
  int* first = idx;
  // Under Keep the NaN screening is left out, except for a median over a row index.
  const bool screen = spec.naHandling != kContractNAKeep || (spec.method == kContractMedian && rows.rowIndex);
  if (screen) {
    const int nas = index_partition_nan(n, idx, values, true);
    if (spec.naHandling == kContractNAPropagate && nas > 0) return dNA;
    // The partition puts the NaN rows in front, so they are stepped over: with 2 NaN among 5 rows,
    // selection starts at the third entry with a count of 3.
    first += nas;
    count -= nas;
  }
  if (count <= 0) return dNA;
  if (spec.method == kContractMedian) return index_median(count, first, values, nullptr, false);
  return quantile_select(count, first, values, spec.quantile, spec.quantileDefinition, nullptr, false);
}

double contract_extreme(int n, const double* values, const GroupRows& rows, const ContractSpec& spec, bool max) {
  if (n <= 0) return dNA;
  const auto better = [max](double x, double cur) { return max ? x > cur : x < cur; };
  if (spec.naHandling == kContractNAKeep) {
    // Comparisons with NaN are false, so a NaN in first place stays the result while a later one
    // is ignored: the maximum of 3, NaN, 5 is 5.
    double cur = values[rows(0)];
    for (int i = 1; i < n; ++i)
      if (better(values[rows(i)], cur)) cur = values[rows(i)];
    return cur;
  }
  bool any = false;
  double cur = dNA;
  for (int i = 0; i < n; ++i) {
    const double x = values[rows(i)];
    if (is_nan(x)) {
      if (spec.naHandling == kContractNAPropagate) return dNA;
      continue;
    }
    // The flag lets the first value in, since nothing compares as better than the NA that cur
    // starts with.
    if (!any || better(x, cur)) cur = x;
    any = true;
  }
  return any ? cur : dNA;
}

}  // namespace

// The default replaces the whole spec, not just its method, so the caller's NA handling is dropped
// with it. The result may refer to the argument, which must then outlive its use.
const ContractSpec& ContractSpec::ForNumeric(const ContractSpec& spec) {
  static const ContractSpec numericDefault = make_default(kContractMean);
  return spec.method == kContractDefault ? numericDefault : spec;
}

// As with numbers, a replaced spec loses its NA handling: "sum" with Propagate becomes "unique"
// with Skip. Otherwise the reference is to the argument itself.
const ContractSpec& ContractSpec::ForAlpha(const ContractSpec& spec) {
  static const ContractSpec alphaDefault = make_default(kContractUnique);
  switch (spec.method) {
    case kContractMax:
    case kContractMin:
    case kContractFirst:
    case kContractLast:
    case kContractUnique:
    case kContractNone:
    case kContractSplit:
    case kContractSplitLast: return spec;
    default: return alphaDefault;
  }
}

double ContractNumeric(int n, const double* values, const int* rowIndex, const ContractSpec& spec, int start,
                       int* scratch, bool flagged) {
  const GroupRows rows{rowIndex, start};
  const int method = spec.method;
  // For these methods a single member is its own result and is returned without NA screening. The
  // others go on, since one value x gives a square sum of x² or a count, not x.
  if (n == 1 && !flagged) {
    switch (method) {
      case kContractMean:
      case kContractMedian:
      case kContractMax:
      case kContractMin:
      case kContractSum:
      case kContractFirst:
      case kContractLast:
      case kContractUnique:
      case kContractNone:
      case kContractSplit:
      case kContractSplitLast: return values[rows(0)];
      default: break;
    }
  }
  // This comes before the method switch, so even the counts give NA for a flagged group. "none"
  // reports its error here even for a single member.
  if (flagged && spec.naHandling == kContractNAPropagate) {
    if (method == kContractNone && n > 0) SetError(kErrContractionNotUnique);
    return dNA;
  }
  switch (method) {
    case kContractMean:
    case kContractVar:
    case kContractSd:
    case kContractSkew:
    case kContractKurt: return contract_moments(n, values, rows, spec);
    case kContractMedian:
    case kContractQuantile: return contract_order_statistic(n, values, rows, spec, scratch);
    case kContractMax:
    case kContractMin: return contract_extreme(n, values, rows, spec, method == kContractMax);
    case kContractSum:
    case kContractSumSq: {
      double s = 0.0;
      for (int i = 0; i < n; ++i) {
        const double x = values[rows(i)];
        // Only Skip needs a test, because a NaN that is added makes the total NaN by itself. An
        // empty group, or several values that are all skipped, sums to 0 and not to NA.
        if (spec.naHandling == kContractNASkip && is_nan(x)) continue;
        s += method == kContractSum ? x : x * x;
      }
      return s;
    }
    case kContractObs:
    case kContractNas: {
      int nas = 0;
      // Under Keep no NaN is looked for, so "nas" is 0 and "obs" is n. Otherwise 1, NaN, 3 gives 1
      // and 2.
      if (spec.naHandling != kContractNAKeep)
        for (int i = 0; i < n; ++i) nas += is_nan(values[rows(i)]);
      return method == kContractNas ? nas : n - nas;
    }
    case kContractFirst:
    case kContractLast: {
      const bool skip = spec.naHandling == kContractNASkip;
      // First and last go by row number, not by place in the group, so the row index need not be
      // sorted. Unless NaN is skipped, the extreme row is taken even when its value is missing.
      const int i = extreme_row_member(n, rows, method == kContractLast,
                                       [&](int j) { return !skip || !is_nan(values[rows(j)]); });
      return i < 0 ? dNA : values[rows(i)];
    }
    case kContractUnique: {
      if (n <= 0) return dNA;
      const double first = values[rows(0)];
      // Starting at 0 compares the first value with itself, which fails when it is NaN. The NA
      // handling plays no part here.
      for (int i = 0; i < n; ++i)
        if (!(values[rows(i)] == first)) return dNA;  // also false for any NaN
      return first;
    }
    case kContractNone:
      // Reached with one member only when the group is flagged and NA is not propagated.
      if (n == 1) return values[rows(0)];
      if (n > 1) SetError(kErrContractionNotUnique);
      return dNA;
    case kContractSplit:
    case kContractSplitLast: {
      // Asking for more observations than the group has gives NA without an error, as with k = 5
      // of 3.
      const int i = split_member(n, rows, spec.splitPosition, method == kContractSplitLast);
      return i < 0 ? dNA : values[rows(i)];
    }
    // The default and not-allowed codes end here, so ForNumeric has to replace the default
    // beforehand.
    default: SetError(kErrContractionInternal); return dNA;
  }
}

StrnRef ContractAlpha(int n, const StrnVector& texts, const int* rowIndex, const ContractSpec& spec, int start,
                      bool flagged) {
  const GroupRows rows{rowIndex, start};
  const auto text = [&](int i) { return texts.At(rows(i)); };
  const int na = spec.naHandling;
  if (na == kContractNAPropagate && flagged) return StrnRef();
  switch (spec.method) {
    case kContractMax:
    case kContractMin: {
      if (n <= 0) return StrnRef();
      // A text replaces the current one only when the comparison gives exactly this value, so
      // among equals the earlier member stays.
      const int want = spec.method == kContractMax ? 1 : -1;
      if (na == kContractNAKeep) {
        StrnRef cur = text(0);
        for (int i = 1; i < n; ++i)
          if (text(i).CompareLocale(cur) == want) cur = text(i);
        return cur;
      }
      StrnRef cur;
      bool any = false;
      for (int i = 0; i < n; ++i) {
        const StrnRef t = text(i);
        // An empty text is what counts as missing here.
        if (t.IsEmpty()) {
          if (na == kContractNAPropagate) return StrnRef();
          continue;
        }
        if (!any || t.CompareLocale(cur) == want) cur = t;
        any = true;
      }
      return any ? cur : StrnRef();
    }
    case kContractFirst:
    case kContractLast: {
      const bool skip = na == kContractNASkip;
      const int i = extreme_row_member(n, rows, spec.method == kContractLast,
                                       [&](int j) { return !skip || !text(j).IsEmpty(); });
      return i < 0 ? StrnRef() : text(i);
    }
    case kContractUnique: {
      if (n <= 0) return StrnRef();
      if (na == kContractNAKeep) {
        // Comparing neighbours is enough, since equality carries along the chain. Empty texts
        // count as values here, so "a", "", "a" is not unique.
        for (int i = 1; i < n; ++i)
          if (!text(i).Equals(text(i - 1))) return StrnRef();
        return text(0);
      }
      StrnRef candidate;
      bool any = false;
      for (int i = 0; i < n; ++i) {
        const StrnRef t = text(i);
        if (t.IsEmpty()) {
          if (na == kContractNAPropagate) return StrnRef();
          continue;
        }
        if (!any) {
          candidate = t;
          any = true;
        } else if (!t.Equals(candidate)) {
          return StrnRef();
        }
      }
      // Still the empty reference when every text was skipped. Under Skip, "a", "", "a" gives "a".
      return candidate;
    }
    case kContractNone:
      if (n == 1) return text(0);
      if (n > 1) SetError(kErrContractionNotUnique);
      return StrnRef();
    case kContractSplit:
    case kContractSplitLast: {
      const int i = split_member(n, rows, spec.splitPosition, spec.method == kContractSplitLast);
      return i < 0 ? StrnRef() : text(i);
    }
    // Methods without a text form arrive here if ForAlpha was not applied; a single text still
    // passes through.
    default:
      if (n == 1) return text(0);
      if (n > 1) SetError(kErrContractionAlpha);
      return StrnRef();
  }
}
