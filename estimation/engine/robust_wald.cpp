/*
 * Tests whether the coefficients outside an excluded set are jointly zero, using the covariance
 * matrix supplied. RobustWaldF picks out the tested block, solves it against the coefficients by
 * Cholesky and scales the quadratic form to an F value; each early return hands back a result
 * whose valid flag is still false.
 */
#include "estimation/engine/robust_wald.h"

#include <algorithm>
#include <cmath>

#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"

namespace {

constexpr double kPivotTolerance = 1e-12;

// Solves A z = b by Cholesky (A m x m, row-major, overwritten); false when A is not positive
// definite at the relative pivot tolerance.
bool cholesky_solve(std::vector<double>& a, std::vector<double>& b, int m) {
  // The tolerance is relative to the largest diagonal entry, so rescaling the whole matrix does
  // not change which pivots pass.
  double largest = 0;
  for (int i = 0; i < m; ++i) largest = std::max(largest, std::fabs(a[static_cast<size_t>(i) * m + i]));
  for (int j = 0; j < m; ++j) {
    double d = a[static_cast<size_t>(j) * m + j];
    for (int l = 0; l < j; ++l) d -= a[static_cast<size_t>(j) * m + l] * a[static_cast<size_t>(j) * m + l];
    // The negated comparison also rejects a NaN pivot, and an all-zero matrix fails at its first
    // pivot.
    if (!(d > kPivotTolerance * largest)) return false;
    d = std::sqrt(d);
    a[static_cast<size_t>(j) * m + j] = d;
    for (int i = j + 1; i < m; ++i) {
      double s = a[static_cast<size_t>(i) * m + j];
      for (int l = 0; l < j; ++l) s -= a[static_cast<size_t>(i) * m + l] * a[static_cast<size_t>(j) * m + l];
      a[static_cast<size_t>(i) * m + j] = s / d;
    }
  }
  // Forward substitution with the lower factor; the loop after it solves with the transpose,
  // reading the same triangle by swapped indices.
  for (int i = 0; i < m; ++i) {
    double s = b[static_cast<size_t>(i)];
    for (int l = 0; l < i; ++l) s -= a[static_cast<size_t>(i) * m + l] * b[static_cast<size_t>(l)];
    b[static_cast<size_t>(i)] = s / a[static_cast<size_t>(i) * m + i];
  }
  for (int i = m - 1; i >= 0; --i) {
    double s = b[static_cast<size_t>(i)];
    for (int l = i + 1; l < m; ++l) s -= a[static_cast<size_t>(l) * m + i] * b[static_cast<size_t>(l)];
    b[static_cast<size_t>(i)] = s / a[static_cast<size_t>(i) * m + i];
  }
  return true;
}

}  // namespace

RobustWaldResult RobustWaldF(const std::vector<double>& coefs, const SymmMatrix& cov, const std::vector<int>& excluded,
                             double n, double dfCoefs) {
  RobustWaldResult r;
  const int k = static_cast<int>(coefs.size());
  if (excluded.empty() || cov.order != k || n - dfCoefs == 0) return r;
  std::vector<int> tested;
  for (int j = 0; j < k; ++j)
    if (std::find(excluded.begin(), excluded.end(), j) == excluded.end()) tested.push_back(j);
  const int m = static_cast<int>(tested.size());
  if (m == 0) return r;
  std::vector<double> a(static_cast<size_t>(m) * m), b(static_cast<size_t>(m)), z;
  for (int i = 0; i < m; ++i) {
    b[static_cast<size_t>(i)] = coefs[static_cast<size_t>(tested[static_cast<size_t>(i)])];
    for (int j = 0; j < m; ++j) {
      const double c = cov(tested[static_cast<size_t>(i)], tested[static_cast<size_t>(j)]);
      if (is_na(c)) return r;
      a[static_cast<size_t>(i) * m + j] = c;
    }
  }
  // The solve overwrites its right-hand side, and b is needed again for the product below.
  z = b;
  if (!cholesky_solve(a, z, m)) return r;
  double w = 0;
  for (int i = 0; i < m; ++i) w += b[static_cast<size_t>(i)] * z[static_cast<size_t>(i)];
  r.valid = true;
  // One tested coefficient of 2 with variance 0.25 gives z = 8, w = 16 and f = 16, the square of
  // its t-ratio of 4.
  r.f = w / m;
  r.prob = fdist_pvalue(r.f, m, n - dfCoefs);
  return r;
}
