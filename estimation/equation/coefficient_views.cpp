// Coefficient diagnostic views of an equation: confidence intervals and variance inflation
// factors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/blas.h"
#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/coefficient_views.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_output_table.h"
#include "estimation/equation/residual_table.h"
#include "output/tables/dense_table.h"
#include "output/tables/table.h"

namespace {

constexpr int kCentre = 4;

// Inverse of a symmetric positive definite matrix (row-major, k x k) by Gauss-Jordan with
// pivots taken on the diagonal; false when a pivot is not positive relative to the diagonal.
bool invert_spd(std::vector<double>& a, int k) {
  // The largest diagonal element sets the scale of the pivot test: with 10000 a pivot must exceed
  // 1e-8.
  double largest = 0;
  for (int i = 0; i < k; ++i) largest = std::max(largest, std::fabs(a[static_cast<size_t>(i) * k + i]));
  for (int p = 0; p < k; ++p) {
    const double d = a[static_cast<size_t>(p) * k + p];
    // Written as a negated comparison so that a NaN pivot is refused too. The test comes before
    // the sweep because SweepPivot divides by d.
    if (!(d > 1e-12 * largest)) return false;
    SweepPivot(a, k, p);
  }
  // Sweeping all pivots leaves the negative of the inverse: for the single element 4 the sweep
  // gives -0.25, and the inverse is 0.25.
  for (double& v : a) v = -v;
  return true;
}

void sample_header(Table& t, int& row, const Equation& eq) {
  PutSampleLines(t, row, eq.Results());
  t.SetRowLineFlag(row++, 1);
}

}  // namespace

// Sweeps a symmetric matrix in place on pivot p, which must not be zero. For rows (4, 2) and (2,
// 3) and p = 0 the other diagonal element becomes 3 - 2 * 2 / 4 = 2, the off-diagonal ones 0.5 and
// the pivot -0.25. A second sweep on p = 1 gives the negative of the inverse.
void SweepPivot(std::vector<double>& a, int k, int p) {
  const double d = a[static_cast<size_t>(p) * k + p];
  // This update needs row and column p as they were, so they are skipped here and scaled
  // afterwards.
  for (int i = 0; i < k; ++i) {
    if (i == p) continue;
    for (int j = 0; j < k; ++j) {
      if (j == p) continue;
      a[static_cast<size_t>(i) * k + j] -= a[static_cast<size_t>(i) * k + p] * a[static_cast<size_t>(p) * k + j] / d;
    }
  }
  for (int i = 0; i < k; ++i) {
    if (i == p) continue;
    a[static_cast<size_t>(i) * k + p] /= d;
    a[static_cast<size_t>(p) * k + i] /= d;
  }
  a[static_cast<size_t>(p) * k + p] = -1.0 / d;
}

// Splits the text at blanks and commas: "0.9, 0.95" gives two levels. Levels are fractions, so
// "95" is refused. Text without any level returns false with no error set, so the caller must
// handle that case. After a bad word, levels still holds the ones read before it.
bool ParseConfidenceLevels(const std::string& text, std::vector<double>& levels) {
  levels.clear();
  std::string word;
  // The added blank ends the last word, so it is handled like the others.
  for (char c : text + " ") {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (word.empty()) continue;
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // The whole word must have been read as a number, so "0.9x" fails. The negated range test
      // also refuses NaN.
      if (!end || *end || !(v > 0 && v < 1)) {
        SetErrorText(kErrIllegalSpecification, "", vstring("for significance levels: '" + word + "' is not a number between 0 and 1"));
        return false;
      }
      levels.push_back(v);
      word.clear();
    } else {
      word += c;
    }
  }
  return !levels.empty();
}

bool ComputeVIF(const EqEstimates& r, int interceptPosition, std::vector<double>& uncentered, std::vector<double>& centered) {
  const int k = r.CoefCount();
  std::vector<double> a(r.covariance);
  // The size is tested first, since the inversion would read past the end of a missing or partial
  // covariance.
  if (a.size() != static_cast<size_t>(k) * k || !invert_spd(a, k)) {
    SetError(kErrNotInvertible);
    return false;
  }
  uncentered.assign(static_cast<size_t>(k), na_value());
  // These NA values remain for the intercept itself, and for all coefficients when
  // interceptPosition is negative.
  centered.assign(static_cast<size_t>(k), na_value());
  // Must come before the sweep below, which changes the diagonal of a.
  for (int j = 0; j < k; ++j) uncentered[static_cast<size_t>(j)] = r.Cov(j, j) * a[static_cast<size_t>(j) * k + j];
  if (interceptPosition >= 0) {
    // Takes the means out of the cross products. In the example above the slope's element falls
    // from 3 to 3 - 2 * 2 / 4 = 2, and its centered factor is 0.5 * 2 = 1, as it must be for a
    // single regressor.
    SweepPivot(a, k, interceptPosition);
    for (int j = 0; j < k; ++j)
      if (j != interceptPosition) centered[static_cast<size_t>(j)] = r.Cov(j, j) * a[static_cast<size_t>(j) * k + j];
  }
  return true;
}

std::unique_ptr<nobject> MakeConfidenceIntervalTable(const Equation& eq, const std::vector<double>& levels) {
  if (ErrorCode() != 0) return nullptr;
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const EqEstimates& r = eq.Results();
  const int k = r.CoefCount();
  const int l = static_cast<int>(levels.size());
  // Column 0 holds the names and column 1 the coefficients. Each level then takes three columns: a
  // narrow gap at 2 + 3i, the low bound at 3 + 3i and the high bound at 4 + 3i. Two levels need 8
  // columns.
  auto table = std::make_unique<DenseTable>(3 * l + 2, k + 20, 100);
  Table& t = *table;
  t.SetColWidth(0, 190);
  int row = 0;
  t.PutString(0, row++, "Coefficient Confidence Intervals", 0);
  sample_header(t, row, eq);
  for (int i = 0; i < l; ++i) {
    t.SetColWidth(2 + 3 * i, 20);
    t.PutString(3 + 3 * i, row, number_to_text(100 * levels[static_cast<size_t>(i)], "g.12").str() + "% CI", kCentre);
    t.MergeCells(3 + 3 * i, 4 + 3 * i, 3 + 3 * i, row);
  }
  ++row;
  t.PutString(0, row, "Variable", kCentre);
  t.PutString(1, row, "Coefficient", kCentre);
  for (int i = 0; i < l; ++i) {
    t.PutString(3 + 3 * i, row, "Low", kCentre);
    t.PutString(4 + 3 * i, row, "High", kCentre);
  }
  ++row;
  t.SetRowLineFlag(row++, 1);
  const double df = r.summary.Get(kStatObservations) - r.summary.Get(kStatCoefficients);
  for (int j = 0; j < k; ++j) {
    const double b = r.coefs[static_cast<size_t>(j)];
    const double s = r.StdError(j);
    t.PutString(0, row, r.labels[static_cast<size_t>(j)], kCentre);
    t.PutNumber(1, row, b, -9.0f, kCentre);
    for (int i = 0; i < l; ++i) {
      // The probability is that of the lower tail, 0.025 for a level of 0.95, where the quantile
      // is negative, hence the absolute value. With q = 1.96, b = 2 and s = 0.5 the interval runs
      // from 1.02 to 2.98.
      const double q = std::fabs(tdist_quantile((1 - levels[static_cast<size_t>(i)]) / 2, df));
      // A coefficient without a standard error keeps its row and shows NA for both bounds.
      t.PutNumber(3 + 3 * i, row, is_na(s) ? na_value() : b - q * s, -9.0f, kCentre);
      t.PutNumber(4 + 3 * i, row, is_na(s) ? na_value() : b + q * s, -9.0f, kCentre);
    }
    ++row;
  }
  t.SetRowLineFlag(row++, 1);
  // The table is created with spare rows, and those after the last one written are hidden.
  t.HideRowsFrom(row);
  return table;
}

// Splits the variance of each coefficient over the eigenvalues of the covariance matrix: the
// variance of coefficient i is the sum over j of eigenvalue j times the squared element i of
// eigenvector j. For rows (2, 1) and (1, 2) the eigenvalues are 3 and 1 and all squared elements
// are 0.5, so each variance of 2 splits into 1.5 and 0.5, proportions 0.75 and 0.25.
bool DecomposeCoefficientVariance(const EqEstimates& r, VarianceDecomposition& out) {
  const int k = r.CoefCount();
  if (r.covariance.size() != static_cast<size_t>(k) * k || k == 0) {
    SetError(kErrNotInvertible);
    return false;
  }
  for (double v : r.covariance)
    if (is_na(v)) {
      SetError(kErrNotInvertible);
      return false;
    }
  // LAPACK works column-major; the matrix is symmetric, so the row-major copy serves.
  std::vector<double> a(r.covariance), w(static_cast<size_t>(k));
  // With a work length of -1 the first call just reports the best workspace size in query; the
  // second call does the decomposition and overwrites a with the eigenvectors.
  int lwork = -1;
  double query = 0;
  if (LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'L', k, a.data(), k, w.data(), &query, lwork) != 0) {
    SetError(kErrNotInvertible);
    return false;
  }
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<size_t>(std::max(lwork, 1)));
  if (LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'L', k, a.data(), k, w.data(), work.data(), lwork) != 0) {
    SetError(kErrNotInvertible);
    return false;
  }
  // Descending order: LAPACK gives ascending eigenvalues, eigenvector j in column j.
  out.eigenvalues.assign(static_cast<size_t>(k), 0.0);
  out.eigenvectors.assign(static_cast<size_t>(k) * k, 0.0);
  for (int j = 0; j < k; ++j) {
    // Reverses the order: column 0 of the result takes the last and largest eigenvalue.
    const int from = k - 1 - j;
    out.eigenvalues[static_cast<size_t>(j)] = w[static_cast<size_t>(from)];
    // Eigenvector number from lies in a contiguous run in a, while the result is stored row by row
    // with coefficients as rows, so the copy also transposes.
    for (int i = 0; i < k; ++i)
      out.eigenvectors[static_cast<size_t>(i) * k + j] = a[static_cast<size_t>(from) * k + i];
  }
  out.proportions.assign(static_cast<size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i) {
    double sum = 0;
    for (int j = 0; j < k; ++j) {
      const double q = out.eigenvectors[static_cast<size_t>(i) * k + j];
      const double v = q * q * out.eigenvalues[static_cast<size_t>(j)];
      out.proportions[static_cast<size_t>(i) * k + j] = v;
      sum += v;
    }
    // A zero sum leaves the row as it is instead of dividing by zero.
    if (sum != 0 && sum != 1)
      for (int j = 0; j < k; ++j) out.proportions[static_cast<size_t>(i) * k + j] /= sum;
  }
  return true;
}

std::unique_ptr<nobject> MakeVarianceDecompositionTable(const Equation& eq) {
  if (ErrorCode() != 0) return nullptr;
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const EqEstimates& r = eq.Results();
  const int k = r.CoefCount();
  VarianceDecomposition d;
  if (!DecomposeCoefficientVariance(r, d)) return nullptr;
  auto table = std::make_unique<DenseTable>(std::max(k + 1, 3), 2 * k + 30, 100);
  Table& t = *table;
  t.SetColWidth(0, 190);
  int row = 0;
  t.PutString(0, row++, "Coefficient Variance Decomposition", 0);
  sample_header(t, row, eq);
  t.PutString(0, row, "Eigenvalues", kCentre);
  t.PutString(0, row + 1, "Condition", kCentre);
  for (int j = 0; j < k; ++j) {
    const double lj = d.eigenvalues[static_cast<size_t>(j)];
    t.PutNumber(j + 1, row, lj, -9.0f, kCentre);
    // The smallest eigenvalue over this one, so the last column shows 1 and the columns before it
    // show smaller values when all eigenvalues are positive. Eigenvalues 3 and 1 give 0.333 and 1.
    t.PutNumber(j + 1, row + 1, lj != 0 ? d.eigenvalues[static_cast<size_t>(k - 1)] / lj : na_value(), -9.0f, kCentre);
  }
  row += 2;
  t.SetRowLineFlag(row++, 1);
  // Writes one titled k x k matrix, coefficients down and eigenvalues across, and moves the shared
  // row counter on, so the second block lands below the first. The 2 * k rows in the table's size
  // are for these two blocks.
  auto block = [&](const char* title, const std::vector<double>& m) {
    ++row;
    t.PutString(0, row++, title, kCentre);
    t.SetRowLineFlag(row++, 1);
    t.PutString(1, row, "Associated Eigenvalue", kCentre);
    if (k > 1) t.MergeCells(1, k, 1, row);
    ++row;
    t.PutString(0, row, "Variable", kCentre);
    for (int j = 0; j < k; ++j) t.PutString(j + 1, row, std::to_string(j + 1), kCentre);
    ++row;
    t.SetRowLineFlag(row++, 1);
    for (int i = 0; i < k; ++i) {
      t.PutString(0, row, r.labels[static_cast<size_t>(i)], kCentre);
      for (int j = 0; j < k; ++j) t.PutNumber(j + 1, row, m[static_cast<size_t>(i) * k + j], -9.0f, kCentre);
      ++row;
    }
    t.SetRowLineFlag(row++, 1);
  };
  block("Variance Decomposition Proportions", d.proportions);
  block("Eigenvectors", d.eigenvectors);
  t.HideRowsFrom(row);
  return table;
}

std::unique_ptr<nobject> MakeScaledCoefficientTable(const Equation& eq) {
  if (ErrorCode() != 0) return nullptr;
  ResidualData data;
  if (!eq.FittedValues(data)) return nullptr;
  const EqEstimates& r = eq.Results();
  const int k = r.CoefCount();
  // Scaling needs one regressor per coefficient, which an expression does not have.
  if (static_cast<int>(data.regressors.size()) != k) {
    SetErrorText(kErrNotImplemented, "", vstring("- for an expression specification"));
    return nullptr;
  }
  // The standard deviation divides by n - 1, so a single observation has none and yields NA.
  auto moments = [](const std::vector<double>& v, double& mean, double& sd) {
    const double n = static_cast<double>(v.size());
    mean = 0;
    for (double x : v) mean += x;
    mean /= n;
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    sd = n > 1 ? std::sqrt(ss / (n - 1)) : na_value();
  };
  double my = 0, sy = 0;
  moments(data.actual, my, sy);
  auto table = std::make_unique<DenseTable>(4, k + 10, 120);
  Table& t = *table;
  t.SetColWidth(0, 190);
  int row = 0;
  t.PutString(0, row++, "Scaled Coefficients", 0);
  sample_header(t, row, eq);
  t.PutString(2, row, "Standardized", kCentre);
  t.PutString(3, row, "Elasticity", kCentre);
  ++row;
  const char* second[4] = {"Variable", "Coefficient", "Coefficient", "at Means"};
  for (int c = 0; c < 4; ++c) t.PutString(c, row, second[c], kCentre);
  ++row;
  t.SetRowLineFlag(row++, 1);
  for (int j = 0; j < k; ++j) {
    double mx = 0, sx = 0;
    moments(data.regressors[static_cast<size_t>(j)], mx, sx);
    const double b = r.coefs[static_cast<size_t>(j)];
    // The effect of one standard deviation of the regressor, in standard deviations of the
    // dependent variable: b = 2, sx = 3 and sy = 12 give 0.5. This relies on regressors[j]
    // belonging to coefs[j].
    const double standardized = is_na(sx) || is_na(sy) || sy == 0 ? na_value() : b * sx / sy;
    // The percentage response at the sample means: b = 2, mx = 5 and my = 20 give 0.5.
    const double elasticity = my == 0 ? na_value() : b * mx / my;
    t.PutString(0, row, r.labels[static_cast<size_t>(j)], kCentre);
    t.PutNumber(1, row, b, -9.0f, kCentre);
    // A constant regressor has no spread and gets an exact zero here, which is shown as NA because
    // the measure has no meaning for it.
    t.PutNumber(2, row, standardized == 0 ? na_value() : standardized, -9.0f, kCentre);
    t.PutNumber(3, row, elasticity == 0 ? na_value() : elasticity, -9.0f, kCentre);
    ++row;
  }
  t.SetRowLineFlag(row++, 1);
  t.HideRowsFrom(row);
  return table;
}

// A negative interceptPosition means there is no intercept, and the table then leaves out the
// centered column altogether.
std::unique_ptr<nobject> MakeVarianceInflationTable(const Equation& eq, int interceptPosition) {
  if (ErrorCode() != 0) return nullptr;
  if (!eq.HasValidEstimates()) {
    SetError(kErrNotValidEstimates);
    return nullptr;
  }
  const EqEstimates& r = eq.Results();
  const int k = r.CoefCount();
  std::vector<double> unc, cen;
  // ComputeVIF has already set the error when it fails, so returning null is enough.
  if (!ComputeVIF(r, interceptPosition, unc, cen)) return nullptr;
  const bool withCentered = interceptPosition >= 0;
  auto table = std::make_unique<DenseTable>(withCentered ? 4 : 3, k + 10, 120);
  Table& t = *table;
  t.SetColWidth(0, 190);
  int row = 0;
  t.PutString(0, row++, "Variance Inflation Factors", 0);
  sample_header(t, row, eq);
  t.PutString(1, row, "Coefficient", kCentre);
  t.PutString(2, row, "Uncentered", kCentre);
  if (withCentered) t.PutString(3, row, "Centered", kCentre);
  ++row;
  t.PutString(0, row, "Variable", kCentre);
  t.PutString(1, row, "Variance", kCentre);
  t.PutString(2, row, "VIF", kCentre);
  if (withCentered) t.PutString(3, row, "VIF", kCentre);
  ++row;
  t.SetRowLineFlag(row++, 1);
  for (int j = 0; j < k; ++j) {
    t.PutString(0, row, r.labels[static_cast<size_t>(j)], kCentre);
    // A negative or NaN variance fails this comparison and is shown as NA.
    t.PutNumber(1, row, r.Cov(j, j) >= 0 ? r.Cov(j, j) : na_value(), -9.0f, kCentre);
    t.PutNumber(2, row, unc[static_cast<size_t>(j)], -9.0f, kCentre);
    // The intercept's own row shows NA here, as ComputeVIF leaves that entry unset.
    if (withCentered) t.PutNumber(3, row, cen[static_cast<size_t>(j)], -9.0f, kCentre);
    ++row;
  }
  t.SetRowLineFlag(row++, 1);
  t.HideRowsFrom(row);
  return table;
}
