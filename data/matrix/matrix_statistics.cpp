/*
 * Computes descriptive statistics of lists of doubles in which some entries may be NA.
 * column_statistics copies a matrix column by column into a buffer and hands each one to
 * column_statistic, which maps a numeric code to moment_statistic, position_statistic or
 * values_quantile. Moments work on a copy with the NAs removed, while positions are counted in the
 * original list. An undefined result comes back as NA without an error, whereas a bad code or
 * probability sets the error state. The remaining functions flatten a matrix, pick its extreme
 * values or list its distinct ones.
 */
#include "data/matrix/matrix_statistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/sorting.h"

namespace {

std::vector<double> valid_values(const std::vector<double>& values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const double x : values)
    if (!IsNA(x)) out.push_back(x);
  return out;
}

// Mean with a second pass over the deviations, which corrects the rounding of the first pass.
double corrected_mean(const std::vector<double>& x) {
  double sum = 0;
  for (const double v : x) sum += v;
  const double first = sum / static_cast<double>(x.size());
  double dev = 0;
  for (const double v : x) dev += v - first;
  return first + dev / static_cast<double>(x.size());
}

// Sum of squared deviations, less the square of the deviations' sum over n.
double squared_deviations(const std::vector<double>& x, double mean) {
  // With an exact mean the deviations would sum to 0, so the term in s removes only what the
  // rounding of the mean added.
  double ss = 0, s = 0;
  for (const double v : x) {
    ss += (v - mean) * (v - mean);
    s += v - mean;
  }
  return ss - s * s / static_cast<double>(x.size());
}

// Divides by n, so skewness and kurtosis built on it are population versions. Kurtosis is not
// reduced by 3: a normal distribution has the value 3.
double central_moment(const std::vector<double>& x, double mean, int power) {
  double acc = 0;
  for (const double v : x) acc += std::pow(v - mean, power);
  return acc / static_cast<double>(x.size());
}

}  // namespace

double moment_statistic(const std::vector<double>& values, int flag) {
  const std::vector<double> x = valid_values(values);
  const double n = static_cast<double>(x.size());
  // Counts and sums are handled first because they have a meaning with no valid values, where they
  // give 0. For {1, NA, 3} the count is 2, the NAs are 1, the sum is 4 and the sum of squares is
  // 10.
  switch (flag) {
    case kMomObs: return n;
    case kMomNAs: return static_cast<double>(values.size() - x.size());
    case kMomSum: {
      double s = 0;
      for (const double v : x) s += v;
      return s;
    }
    case kMomSumSq: {
      double s = 0;
      for (const double v : x) s += v * v;
      return s;
    }
    default: break;
  }
  // The statistics below divide by n or need at least one element, so an empty list ends here as
  // NA.
  if (x.empty()) return dNA;
  switch (flag) {
    case kMomMean1: {
      double s = 0;
      for (const double v : x) s += v;
      return s / n;
    }
    case kMomMean: return corrected_mean(x);
    case kMomVarP: return squared_deviations(x, corrected_mean(x)) / n;
    // A single value would divide by n - 1 = 0, so the sample variance is NA, while the population
    // variance above is still defined.
    case kMomVarS: return n > 1 ? squared_deviations(x, corrected_mean(x)) / (n - 1) : dNA;
    case kMomStdP: return std::sqrt(squared_deviations(x, corrected_mean(x)) / n);
    case kMomStdS: return n > 1 ? std::sqrt(squared_deviations(x, corrected_mean(x)) / (n - 1)) : dNA;
    case kMomSkew: case kMomKurt: {
      const double mean = corrected_mean(x);
      const double m2 = central_moment(x, mean, 2);
      // Values that are all equal have no spread, and the ratios below would divide by zero.
      if (m2 <= 0) return dNA;
      return flag == kMomSkew ? central_moment(x, mean, 3) / std::pow(m2, 1.5) : central_moment(x, mean, 4) / (m2 * m2);
    }
    case kMomMin: return *std::min_element(x.begin(), x.end());
    case kMomMax: return *std::max_element(x.begin(), x.end());
    case kMomMedian: {
      // dmedian receives a writable pointer, so it gets its own copy and x stays const.
      std::vector<double> copy = x;
      return dmedian(static_cast<int>(copy.size()), copy.data(), false);
    }
    case kMomProd: {
      double p = 1;
      for (const double v : x) p *= v;
      return p;
    }
    case kMomGeoMean: {
      // Summing logarithms avoids the overflow a long product could reach: {2, 8} gives exp((log 2
      // + log 8) / 2) = 4.
      double logs = 0;
      for (const double v : x) {
        if (v < 0) return dNA;
        if (v == 0) return 0.0;
        logs += std::log(v);
      }
      return std::exp(logs / n);
    }
    case kMomHarmMean: {
      double inverse = 0;
      for (const double v : x) {
        // A zero has no reciprocal, so one zero makes the harmonic mean NA. {2, 6} gives 2 / (1/2
        // + 1/6) = 3.
        if (v == 0) return dNA;
        inverse += 1.0 / v;
      }
      return n / inverse;
    }
    default:
      SetError(kErrInternal);
      return dNA;
  }
}

// Positions are 1-based and count the NAs. For {NA, 5, 2, 2}, codes 6 and 7 give the positions of
// the minimum and maximum, 3 and 2; codes 8 and 9 give the first and last valid values, 5 and 2;
// codes 10 and 11 give their positions, 2 and 4.
double position_statistic(const std::vector<double>& values, int code, double value) {
  const int n = static_cast<int>(values.size());
  // Starting at -1 makes found + 1 equal 0 when all the values are NA or the list is empty.
  int found = -1;
  switch (code) {
    case 6: case 7:
      for (int i = 0; i < n; ++i) {
        if (IsNA(values[i])) continue;
        // The strict comparisons keep the first of several equal extremes.
        if (found < 0 || (code == 6 ? values[i] < values[found] : values[i] > values[found])) found = i;
      }
      return found + 1;
    case 8: case 10:
      for (int i = 0; i < n && found < 0; ++i)
        if (!IsNA(values[i])) found = i;
      if (code == 10) return found + 1;
      return found < 0 ? dNA : values[found];
    case 9: case 11:
      for (int i = n - 1; i >= 0 && found < 0; --i)
        if (!IsNA(values[i])) found = i;
      if (code == 11) return found + 1;
      return found < 0 ? dNA : values[found];
    case 20: {
      int count = 0;
      // An NA value counts the NAs; otherwise only exactly equal elements count, without
      // tolerance.
      for (const double v : values) count += IsNA(value) ? IsNA(v) : (!IsNA(v) && v == value);
      return count;
    }
    default:
      SetError(kErrInternal);
      return dNA;
  }
}

// The list is taken by value because dquantile_na receives a writable pointer to it. NA is tested
// along with the range, so p must be a number from 0 to 1.
double values_quantile(std::vector<double> values, double p, int method) {
  if (ErrorCode()) return dNA;
  if (IsNA(p) || p < 0 || p > 1) {
    SetError(kErrProbability);
    return dNA;
  }
  return dquantile_na(static_cast<int>(values.size()), values.data(), p, method, nullptr);
}

// x matters only to code 19, as the probability, and to code 20, as the value to count; the other
// codes ignore it.
double column_statistic(const std::vector<double>& column, int code, double x) {
  switch (code) {
    case 0: return moment_statistic(column, kMomSum);
    case 1: return moment_statistic(column, kMomMean);
    case 2: return moment_statistic(column, kMomObs);
    case 3: return moment_statistic(column, kMomNAs);
    case 4: return moment_statistic(column, kMomMin);
    case 5: return moment_statistic(column, kMomMax);
    case 6: case 7: case 8: case 9: case 10: case 11: return position_statistic(column, code, x);
    case 12: return moment_statistic(column, kMomProd);
    case 13: return moment_statistic(column, kMomVarP);
    case 14: return moment_statistic(column, kMomVarS);
    case 15: return moment_statistic(column, kMomStdS);
    case 16: return moment_statistic(column, kMomStdP);
    case 17: return moment_statistic(column, kMomMedian);
    case 18: return moment_statistic(column, kMomSumSq);
    case 19: return values_quantile(column, x, 0);
    case 20: return position_statistic(column, 20, x);
    default:
      SetError(kErrInternal);
      return dNA;
  }
}

// The result has one element per column, so a 10 by 3 matrix gives 3 elements, and the caller owns
// it. An NA statistic is stored and the loop goes on, but a pending error stops it, and the partly
// filled vector is deleted and null returned.
Vector* column_statistics(const BaseMatrix& m, int code, double x) {
  if (code < 0 || code > 20) {
    SetError(kErrInternal);
    return nullptr;
  }
  auto* out = new Vector(m.Cols(), true, false);
  std::vector<double> column(static_cast<size_t>(m.Rows()));
  for (int j = 0; j < m.Cols() && !ErrorCode(); ++j) {
    for (int i = 0; i < m.Rows(); ++i) column[i] = m.Value(j, i);
    (*out)[j] = column_statistic(column, code, x);
  }
  if (ErrorCode()) {
    delete out;
    return nullptr;
  }
  // Each matrix column has become a row of the result, so the column labels turn into row labels.
  if (m.HasColumnLabels()) out->SetRowLabels(m.ColumnLabels().optr());
  return out;
}

// Elements are listed column by column: rows (1, 2) and (3, 4) give 1, 3, 2, 4.
std::vector<double> matrix_elements(const BaseMatrix& m) {
  std::vector<double> out;
  // The cast comes before the multiplication, so the product is formed in size_t and cannot
  // overflow int.
  out.reserve(static_cast<size_t>(m.Rows()) * m.Cols());
  for (int j = 0; j < m.Cols(); ++j)
    for (int i = 0; i < m.Rows(); ++i) out.push_back(m.Value(j, i));
  return out;
}

std::vector<double> extreme_values(std::vector<double> values, int n, bool largest) {
  // Asking for more values than exist returns them all in sorted order; zero or less returns an
  // empty list.
  n = std::min<int>(n, static_cast<int>(values.size()));
  if (n <= 0) return {};
  // NA sorts to the far end of either order, so it is taken only when too few values remain.
  auto less = [](double a, double b) { return !IsNA(a) && (IsNA(b) || a < b); };
  // Two NAs compare false both ways and so rank as equal, which gives std::partial_sort the strict
  // weak ordering it requires.
  auto greater = [](double a, double b) { return !IsNA(a) && (IsNA(b) || a > b); };
  if (largest) std::partial_sort(values.begin(), values.begin() + n, values.end(), greater);
  else std::partial_sort(values.begin(), values.begin() + n, values.end(), less);
  values.resize(static_cast<size_t>(n));
  return values;
}

// Values keep the order of their first appearance: {2, NA, 2, NA, 1} gives {2, NA, 1}. NAs are
// tracked by a flag outside the set, because a NaN is unequal even to itself and would be inserted
// again each time. Negative zero is looked up as plain zero, so the two count as one value.
std::vector<double> distinct_values(const std::vector<double>& values) {
  std::vector<double> out;
  std::unordered_set<double> seen;
  bool naSeen = false;
  for (const double v : values) {
    if (IsNA(v)) {
      if (!naSeen) out.push_back(dNA);
      naSeen = true;
    } else if (seen.insert(v == 0.0 ? 0.0 : v).second) {
      out.push_back(v);
    }
  }
  return out;
}
