/*
 * Computes descriptive statistics in up to three scans plus a median, doing only what is asked and
 * not yet marked in the known bits of DescStats. ComputeDescStats sets the order: choose a shift,
 * count, run the first pass for sums and extremes, run the second for moments about the first-pass
 * mean, find the median, and undo the shift. The second pass calls the first for whatever it
 * depends on. All passes read values and weights through Positions, and the named wrappers at the
 * end only choose flags.
 */
#include "analysis/tabulate/desc_stats.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"
#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The values, frequency weights and powered analytic weights of the positions of one request.
struct Positions {
  // Holds references and pointers only, so the vectors must outlive the object.
  const DblVector& x;
  const IntVector* index;
  const DblVector* f;
  const IntVector* fIndex;
  const DblVector* a;
  const IntVector* aIndex;
  double p;

  int Count() const { return index ? index->count : x.count; }
  double X(int i) const { return x[index ? (*index)[i] : i]; }
  // Weights are looked up by place in the request, not by the position in x. With an index on x
  // but none on f, f must therefore be packed in request order.
  double F(int i) const { return f ? (*f)[fIndex ? (*fIndex)[i] : i] : 1.0; }
  // The powered analytic weight; 1 without analytic weights.
  double A(int i) const { return a ? WeightPower((*a)[aIndex ? (*aIndex)[i] : i], p) : 1.0; }
};

// Asked after a scan and before its results are stored, so an interrupted pass marks nothing as
// known.
bool stopped() { return ErrorCode() != 0 || CheckBreak() != 0; }

// The statistics of the request that a pass still has to compute.
uint32_t still_missing(uint32_t flags, uint32_t group, const DescStats& stats) {
  return flags & group & ~stats.known;
}

// Totals the frequency weights and, with analytic weights, their products. The values in x are
// never read, so missing ones count as well.
void count_pass(uint32_t flags, DescStats& st, const Positions& pos) {
  const uint32_t asked = still_missing(flags, DS_COUNTS, st);
  if (!asked) return;
  const int n = pos.Count();
  double obs = 0, sw = 0, sw2 = 0;
  for (int i = 0; i < n; ++i) {
    const double f = pos.F(i);
    obs += f;
    if (pos.a) {
      const double w = pos.A(i);
      sw += f * w;
      sw2 += f * w * w;
    }
  }
  st.obs = pos.f ? obs : n;
  uint32_t marked = DS_OBS;
  if (pos.a) {
    st.sumWeights = sw;
    st.sumWeights2 = sw2;
    // Without analytic weights the two weight totals stay unmarked and keep their reset value.
    marked |= DS_SUMW | DS_SUMW2;
  }
  st.known |= asked & marked;
}

void first_pass(uint32_t flags, DescStats& st, const Positions& pos, double s) {
  uint32_t asked = still_missing(flags, DS_PASS1, st);
  if (!asked || !st.CheckShift(s)) return;
  // Undoing a shift on a sum of squares needs the shifted sum.
  if ((asked & DS_SUMSQ) && s != 0 && !(st.known & DS_SUM)) asked |= DS_SUM;
  const bool wantSum = asked & (DS_SUM | DS_MEAN1);
  const bool wantCount = asked & (DS_MEAN1 | DS_GMEAN | DS_RECIP);
  double sum = 0, sumsq = 0, prod = 1, recip = 0, logs = 0, w1 = 0, count = 0, s1 = 0, s2 = 0;
  double lo = DBL_MAX, hi = -DBL_MAX;
  bool seen = false, recipDone = false, gmeanDone = false;
  double gmeanEnd = 0;
  const int n = pos.Count();
  for (int i = 0; i < n; ++i) {
    const double x = pos.X(i);
    const double y = s == 0 ? x : x - s;
    const double f = pos.F(i);
    const double w = pos.A(i);
    const double e = f * w;
    if (wantSum) sum += e * y;
    if (asked & DS_SUMSQ) sumsq += e * y * y;
    // An exponent stands for repetition: a value with frequency 3 enters the product cubed.
    if (asked & DS_PROD) prod *= e == 1 ? y : std::pow(y, e);
    if ((asked & DS_RECIP) && !recipDone) {
      // A zero has no reciprocal, so it settles the result as NA and ends the accumulation.
      if (y == 0) {
        recip = dNA;
        recipDone = true;
      } else {
        recip += e / y;
      }
    }
    if ((asked & DS_GMEAN) && !gmeanDone) {
      // The first value that is not positive settles the geometric mean, as its logarithm cannot
      // be used: a zero gives 0, a negative value NA.
      if (y < 0 || y == 0) {
        gmeanEnd = y < 0 ? dNA : 0.0;
        gmeanDone = true;
      } else {
        logs += e * std::log(y);
      }
    }
    if (asked & (DS_MIN | DS_MAX)) {
      if (y < lo) lo = y;
      if (y > hi) hi = y;
      // Without this flag, input with no values would report the starting bounds as minimum and
      // maximum.
      seen = seen || !IsNA(y);
    }
    w1 += e;
    if (wantCount) count += f;
    if (pos.a) {
      s1 += e;
      s2 += f * w * w;
    }
  }
  if (stopped()) return;
  // The count comes free with this scan, so it is stored and marked even if only a mean was
  // requested.
  if (wantCount) {
    st.obs = count;
    st.known |= DS_OBS;
    if (pos.a) {
      st.sumWeights = s1;
      st.sumWeights2 = s2;
      st.known |= DS_COUNTS;
    }
  }
  if (wantSum) st.sum = sum;
  // This mean is provisional: second_pass replaces mean with the corrected one, while mean1 keeps
  // the one-pass result.
  if (asked & DS_MEAN1) st.mean = st.mean1 = sum / w1;
  if (asked & DS_SUMSQ) st.sumsq = sumsq;
  if (seen && (asked & DS_MIN)) st.min = lo;
  if (seen && (asked & DS_MAX)) st.max = hi;
  if (asked & DS_PROD) st.prod = prod;
  // For 1 and 4 this is exp(log(4) / 2) = 2.
  if (asked & DS_GMEAN) st.gmean = gmeanDone ? gmeanEnd : std::exp(logs / w1);
  if ((asked & DS_RECIP) && recip != 0) st.recip = IsNA(recip) ? dNA : recip / w1;
  st.known |= asked;
}

void second_pass(uint32_t flags, DescStats& st, const Positions& pos, double s) {
  const uint32_t asked = still_missing(flags, DS_PASS2, st);
  if (!asked || !st.CheckShift(s)) return;
  // Brings in the centre and the counts this pass divides by; whatever is already known is
  // skipped.
  first_pass(DS_COUNTS | DS_MEAN1 | DS_MIN | DS_MAX, st, pos, s);
  if (ErrorCode()) return;
  const double h = pos.a ? st.sumWeights : st.obs;
  // With no weight there is nothing to divide by. The statistics keep their present values and are
  // marked so that later calls do not try again.
  if (h == 0) {
    st.known |= asked;
    return;
  }
  const double l = st.mean1;
  // Scaling by the size of the mean keeps the third and fourth powers moderate. Skewness and
  // kurtosis do not depend on scale, so g never has to be undone.
  const double g = std::max(std::fabs(l), 1.0);
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
  const int n = pos.Count();
  for (int i = 0; i < n; ++i) {
    const double x = pos.X(i);
    const double y = s == 0 ? x : x - s;
    const double e = pos.F(i) * pos.A(i);
    const double d = y - l;
    const double q = d / g;
    a1 += e * d;
    a2 += e * d * d;
    b1 += e * q;
    b2 += e * q * q;
    b3 += e * q * q * q;
    b4 += e * q * q * q * q;
  }
  if (stopped()) return;
  // a1 would be 0 with an exact centre; what remains is rounding error, used to correct the mean
  // here and the sum of squares below.
  st.mean = st.meanCentred = l + a1 / h;
  // Rounding could push the difference slightly below zero, which would break the square roots
  // later on.
  st.ssd = std::max(a2 - a1 * a1 / h, 0.0);
  if (IsNA(a2)) st.ssd = dNA;
  st.varp = h > 0 ? st.ssd / h : dNA;
  st.stdevp = IsNA(st.varp) ? dNA : std::sqrt(st.varp);
  double factor = dNA;
  if (pos.a) {
    const double sw = st.sumWeights * st.sumWeights;
    // Equal weights reduce this to the usual n / (n - 1): three weights of 1 give 9 / (9 - 3) =
    // 1.5.
    factor = sw / (sw - st.sumWeights2);
  } else if (st.obs > 1) {
    factor = st.obs / (st.obs - 1);
  }
  st.vars = IsNA(factor) || IsNA(st.varp) ? dNA : st.varp * factor;
  st.stdevs = IsNA(st.vars) ? dNA : std::sqrt(st.vars);
  if (asked & (DS_SKEW | DS_KURT | DS_JB)) {
    // t is the leftover mean of the scaled deviations; u and v are the second and third moment
    // sums with it removed. For 1, 2, 3 the scale is 2, u = 0.5 and b4 = 0.125, so the kurtosis is
    // 0.125 / 0.5 * (3 / 0.5) = 1.5, the skewness 0 and the JB value 0.28125.
    const double t = !IsNA(h) && h > 0 ? b1 / h : dNA;
    const double u = b2 - t * t * h;
    const double v = b3 - (3 * u + t * t * h) * t;
    // Constant data has no spread, which leaves skewness, kurtosis and JB as NA.
    const bool spread = !IsNA(u) && u > 0;
    st.skew = spread ? (v / u) / std::sqrt(u / h) : dNA;
    st.kurt = spread ? (b4 - (6 * t * t * u + 4 * t * v + t * t * t * t * h)) / u * (h / u) : dNA;
    if (asked & DS_JB)
      st.jb = IsNA(st.skew) || IsNA(st.kurt)
                  ? dNA
                  : ((st.kurt - 3) * (st.kurt - 3) / 4 + st.skew * st.skew) * h / 6;
  }
  st.known |= asked | 0x8007c0u;
  if (asked & DS_JB) st.known |= DS_SKEW | DS_KURT;
}

// The automatic shift: the one-pass mean when the values are far from zero compared with their
// range (or when the minimum is exactly zero), else none.
double automatic_shift(const Positions& pos) {
  // Probing with a separate object keeps unshifted results and known bits out of the caller's
  // statistics.
  DescStats scratch;
  first_pass(DS_MIN | DS_MAX | DS_MEAN1, scratch, pos, 0);
  if (ErrorCode()) return 0;
  const double range = scratch.max - scratch.min;
  // Missing values leave the one-pass mean NA: no centre to shift on.
  if (IsNA(range) || !(range > 0) || !(scratch.obs > 0) || IsNA(scratch.mean1)) return 0;
  const double m = std::fabs(scratch.min);
  if (m == 0) return scratch.mean1;
  const double h = m > range ? -std::log10(range / m) : 0.0;
  // A minimum of 1e10 with range 1 gives h = 10; 100000 values add 5, and 15 > 14 selects the
  // shift. With 100 values the sum is 12 and no shift is used.
  return std::log10(scratch.obs) + h > 14 ? scratch.mean1 : 0.0;
}

bool known(const DescStats& st, uint32_t flag) { return (st.known & flag) != 0; }

}  // namespace

void DescStats::Reset(double v) {
  known = 0;
  obs = 0;
  nas = 0;
  // The weight totals start as NA whatever v is, because WeightTotal takes NA to mean that obs is
  // the total.
  sumWeights = sumWeights2 = dNA;
  sum = mean = mean1 = meanCentred = varp = vars = sumsq = ssd = stdevp = stdevs = v;
  skew = kurt = jb = min = max = median = prod = recip = gmean = shift = v;
}

void DescStats::Reset() { Reset(dNA); }

// Only reads fields: a statistic that was not computed returns its reset value, and a flag without
// a case returns NA.
double DescStats::Get(uint32_t flag) const {
  if (ErrorCode()) return dNA;
  switch (flag) {
    case DS_OBS: return obs;
    case DS_NAS: return nas;
    case DS_SUMW: return sumWeights;
    case DS_SUMW2: return sumWeights2;
    case DS_SUM: return sum;
    case DS_MEAN: return mean;
    case DS_MEAN1: return mean1;
    case DS_MEANC: return meanCentred;
    case DS_VARP: return varp;
    case DS_VARS: return vars;
    case DS_SUMSQ: return sumsq;
    case DS_SSD: return ssd;
    case DS_STDEVP: return stdevp;
    case DS_STDEVS: return stdevs;
    case DS_SKEW: return skew;
    case DS_KURT: return kurt;
    case DS_JB: return jb;
    case DS_MIN: return min;
    case DS_MAX: return max;
    case DS_MEDIAN: return median;
    case DS_PROD: return prod;
    case DS_RECIP: return recip;
    case DS_GMEAN: return gmean;
    default: return dNA;
  }
}

// One object can hold results of only one nonzero shift, since Unshift adds back a single value.
// The first one is recorded and a different one later is an error.
bool DescStats::CheckShift(double s) {
  if (s == 0) return true;
  if (IsNA(shift)) {
    shift = s;
    return true;
  }
  if (shift != s) {
    SetErrorText(kErrInvalidArgument, vstring(), vstring("for shift adjustment in descriptive statistics"));
    return false;
  }
  return true;
}

double DescStats::WeightTotal() const { return IsNA(sumWeights) ? obs : sumWeights; }

void DescStats::Unshift() {
  if (IsNA(shift)) return;
  const double s = shift;
  const double w = WeightTotal();
  // Sum of (y + s)^2 = sum of y^2 + 2 s (sum of y) + W s^2, with the shifted sum.
  if (!IsNA(sumsq)) sumsq += 2 * s * (IsNA(sum) ? 0.0 : sum) + w * s * s;
  // The sum must be converted after sumsq, which needs the shifted sum. For 11, 12, 13 with shift
  // 12, sum 0 and sumsq 2 become 36 and 2 + 3 * 144 = 434. Variances do not change under a shift
  // and are left alone.
  if (!IsNA(sum)) sum += w * s;
  for (double* field : {&mean, &mean1, &meanCentred, &median, &min, &max})
    if (!IsNA(*field)) *field += s;
  // These cannot be recovered from shifted values, so they are given up.
  prod = gmean = recip = dNA;
  // Clearing the shift makes a second call do nothing instead of adding it twice.
  shift = dNA;
}

// Takes frequency weights only; analytic weights play no part in the median. Missing values are
// dropped together with their weights, which keeps the two arrays in step.
void DescStats::ComputeMedian(const DblVector& x, const IntVector* index, const DblVector* f,
                              const IntVector* fIndex, double s, bool applyShift) {
  if (ErrorCode()) return;
  const Positions pos{x, index, f, fIndex, nullptr, nullptr, 1};
  count_pass(DS_OBS, *this, pos);
  const int n = pos.Count();
  std::vector<double> values;
  std::vector<double> weights;
  values.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double v = pos.X(i);
    if (IsNA(v)) continue;
    values.push_back(v);
    if (f) weights.push_back(pos.F(i));
  }
  std::vector<int> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  median = index_median(static_cast<int>(values.size()), order.data(), values.data(),
                        f ? weights.data() : nullptr, false);
  known |= DS_MEDIAN;
  // The median is found on the original values and shifted afterwards, so that it is in the same
  // units as the other fields when Unshift adds the shift back.
  if (s != 0 && applyShift) {
    if (!CheckShift(s)) return;
    if (!IsNA(median)) median -= s;
  }
}

double WeightPower(double w, double p) {
  if (p == 1) return w;
  if (p == -1) return 1 / w;
  if (p == 2) return w * w;
  if (p == -2) return 1 / (w * w);
  // Roots of negative or missing weights become NA. The inverse root also excludes 0, and a weight
  // of 4 gives 0.5.
  if (p == 0.5) return !IsNA(w) && w >= 0 ? std::sqrt(w) : dNA;
  if (p == -0.5) return !IsNA(w) && w > 0 ? 1 / std::sqrt(w) : dNA;
  // Power 0 makes all weights 1, even a missing one.
  if (p == 0) return 1;
  return std::pow(w, p);
}

void ComputeDescStats(uint32_t flags, DescStats& stats, const DblVector& x, const IntVector* index,
                      const DblVector* f, const IntVector* fIndex, const DblVector* a, const IntVector* aIndex,
                      double p, double s, bool keepShifted) {
  if (ErrorCode()) return;
  const Positions pos{x, index, f, fIndex, a, aIndex, p};
  // A shift of 0 leaves the choice to automatic_shift, at the cost of one more scan, and only when
  // second-pass statistics are wanted.
  if (s == 0 && (flags & DS_PASS2)) s = automatic_shift(pos);
  if (ErrorCode()) return;
  count_pass(flags, stats, pos);
  first_pass(flags, stats, pos, s);
  if (!ErrorCode()) second_pass(flags, stats, pos, s);
  if (!ErrorCode() && (flags & DS_MEDIAN) && !known(stats, DS_MEDIAN)) stats.ComputeMedian(x, index, f, fIndex, s, true);
  // With keepShifted the results stay in shifted units, and the shift field tells the caller by
  // how much.
  if (!ErrorCode() && !keepShifted) stats.Unshift();
}

void DescMeanVar(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                 const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
                 bool keepShifted) {
  ComputeDescStats(DS_MEAN | DS_VARP, stats, x, index, f, fIndex, a, aIndex, p, s, keepShifted);
}

void DescObsMinMax(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                   const IntVector* fIndex, double s, bool keepShifted) {
  ComputeDescStats(DS_OBS | DS_MIN | DS_MAX, stats, x, index, f, fIndex, nullptr, nullptr, 1, s, keepShifted);
}

void DescAllButMedian(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
                      const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
                      bool keepShifted) {
  ComputeDescStats(DS_ALL_BUT_MEDIAN, stats, x, index, f, fIndex, a, aIndex, p, s, keepShifted);
}

void DescAll(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
             const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
             bool keepShifted) {
  ComputeDescStats(DS_ALL, stats, x, index, f, fIndex, a, aIndex, p, s, keepShifted);
}

// With a nonzero shift the first pass also computes the sum, which Unshift needs to restore the
// sum of squares.
void DescSumSq(DescStats& stats, const DblVector& x, const IntVector* index, const DblVector* f,
               const IntVector* fIndex, const DblVector* a, const IntVector* aIndex, double p, double s,
               bool keepShifted) {
  ComputeDescStats(DS_SUMSQ, stats, x, index, f, fIndex, a, aIndex, p, s, keepShifted);
}

// Unlike count_pass this looks at the values: weights 2, 3, 1 with the second value missing give
// obs = 3 and nas = 3.
void CountValidAndNA(uint32_t flags, DescStats& stats, const DblVector& x, const IntVector* index,
                     const DblVector* f, const IntVector* fIndex) {
  if (ErrorCode()) return;
  const uint32_t asked = flags & (DS_OBS | DS_NAS) & ~stats.known;
  if (!asked) return;
  const Positions pos{x, index, f, fIndex, nullptr, nullptr, 1};
  double total = 0, valid = 0;
  for (int i = 0, n = pos.Count(); i < n; ++i) {
    const double w = pos.F(i);
    total += w;
    if (!IsNA(pos.X(i))) valid += w;
  }
  // Both counts are stored whichever was asked for, so an obs set earlier by a pass that included
  // missing values is replaced.
  stats.obs = valid;
  stats.nas = total - valid;
  stats.known |= DS_OBS | DS_NAS;
}
