/*
 * Splits a series into trend and cycle by solving (I + lambda D'D) trend = series, where D takes
 * second differences. The banded matrix is factored once and reused, and each further iteration
 * filters the previous cycle again. With the criterion stop all iterations still run, and the one
 * with the lowest criterion is kept.
 */
#include "analysis/series_procs/hp_filter.h"

#include <cblas.h>
#include <lapacke.h>

#include <cmath>
#include <limits>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

constexpr int kBands = 2;  // sub- and superdiagonals of I + lambda D'D
// Seven rows: five for the bands and two on top that the pivoted factorisation fills.
constexpr int kLeadingDim = 3 * kBands + 1;

// I + lambda D'D in LAPACK band storage (column-major, room for the LU fill-in).
std::vector<double> hp_band_matrix(int n, double lambda) {
  std::vector<double> ab(static_cast<size_t>(kLeadingDim) * n, 0.0);
  auto at = [&](int i, int j) -> double& { return ab[static_cast<size_t>(2 * kBands + i - j) + static_cast<size_t>(j) * kLeadingDim]; };
  for (int i = 0; i < n; ++i) at(i, i) = 1.0;
  // Each second difference x_k - 2 x_(k+1) + x_(k+2) adds its outer product.
  const double d[3] = {1.0, -2.0, 1.0};
  // Inner diagonal elements collect 1 + 4 + 1 = 6 times lambda, so lambda 1600 gives 9601, while
  // the corners get 1601.
  for (int k = 0; k + 2 < n; ++k)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) at(k + a, k + b) += lambda * d[a] * d[b];
  return ab;
}

}  // namespace

// Scales the quarterly value 1600: power 2 gives 14400 for 12 periods per year and 100 for one.
double hp_lambda_from_power(double power, int periodsPerYear) {
  if (ErrorCode() || IsNA(power) || power < 0) return dNA;
  const double lambda = 1600.0 * std::pow(periodsPerYear / 4.0, power);
  return std::isfinite(lambda) ? lambda : dNA;
}

double hp_power_from_lambda(double lambda, int periodsPerYear) {
  // At 4 periods per year every power gives 1600, so no power can be recovered.
  if (ErrorCode() || IsNA(lambda) || lambda < 0 || periodsPerYear == 4) return dNA;
  return (std::log(lambda) - std::log(1600.0)) / (std::log(static_cast<double>(periodsPerYear)) - std::log(4.0));
}

// Fewer than 3 observations return false without setting an error, and out is written only on
// success. With maxIterations 0 the cycle is y itself and the trend zero.
bool hp_filter(const std::vector<double>& y, double lambda, int maxIterations, bool icStop, HpFilterResult& out) {
  const int n = static_cast<int>(y.size());
  if (ErrorCode() || n < 3) return false;
  std::vector<double> ab = hp_band_matrix(n, lambda);
  std::vector<lapack_int> pivots(n);
  if (LAPACKE_dgbtrf_work(LAPACK_COL_MAJOR, n, n, kBands, kBands, ab.data(), kLeadingDim, pivots.data()) != 0) {
    SetError(kErrNearSingular);
    return false;
  }
  // Overwrites the right-hand side with the solution, so callers pass a copy of what they still
  // need.
  auto solve = [&](double* rhs, int columns) {
    return LAPACKE_dgbtrs_work(LAPACK_COL_MAJOR, 'N', n, kBands, kBands, columns, ab.data(), kLeadingDim,
                               pivots.data(), rhs, n) == 0;
  };
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<double> residualPower, residualMaker, scratch;
  double penalty = 0.0;
  if (icStop) {
    // S = A^-1; the criterion charges ln n per effective parameter n - trace((I - S)^i).
    std::vector<double> s(nn, 0.0);
    for (int i = 0; i < n; ++i) s[static_cast<size_t>(i) * n + i] = 1.0;
    if (!solve(s.data(), n)) {
      SetError(kErrNearSingular);
      return false;
    }
    double trace = 0.0;
    for (int i = 0; i < n; ++i) trace += s[static_cast<size_t>(i) * n + i];
    penalty = std::log(static_cast<double>(n)) / (n - trace);
    residualMaker.assign(nn, 0.0);
    for (size_t k = 0; k < nn; ++k) residualMaker[k] = -s[k];
    for (int i = 0; i < n; ++i) residualMaker[static_cast<size_t>(i) * n + i] += 1.0;
    residualPower.assign(nn, 0.0);
    // The identity is the power 0, so the first product below gives I - S.
    for (int i = 0; i < n; ++i) residualPower[static_cast<size_t>(i) * n + i] = 1.0;
    scratch.resize(nn);
  }
  std::vector<double> x = y, t(n), kept = y;
  double best = std::numeric_limits<double>::max(), firstSsr = 0.0;
  int keptCount = 0;
  for (int iter = 1; iter <= maxIterations; ++iter) {
    if (ErrorCode()) return false;
    t = x;
    if (!solve(t.data(), 1)) {
      SetError(kErrNearSingular);
      return false;
    }
    double ssr = 0.0;
    for (int i = 0; i < n; ++i) {
      x[i] -= t[i];
      ssr += x[i] * x[i];
    }
    if (iter == 1) firstSsr = ssr;
    if (!icStop) {
      kept = x;
      keptCount = iter;
      continue;
    }
    // (I - S)^iter from (I - S)^(iter-1).
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0, residualPower.data(), n,
                residualMaker.data(), n, 0.0, scratch.data(), n);
    residualPower.swap(scratch);
    double trace = 0.0;
    for (int i = 0; i < n; ++i) trace += residualPower[static_cast<size_t>(i) * n + i];
    // Fit is measured relative to the first iteration, whose own ratio is 1; the guard covers a
    // first residual of exactly zero.
    const double ic = (n - trace) * penalty + (firstSsr > 0 ? ssr / firstSsr : 0.0);
    // The strict comparison keeps the smaller iteration count on a tie.
    if (ic < best) {
      best = ic;
      kept = x;
      keptCount = iter;
    }
  }
  out.cycle = kept;
  out.trend.resize(n);
  for (int i = 0; i < n; ++i) out.trend[i] = y[i] - kept[i];
  out.iterations = keptCount;
  return true;
}
