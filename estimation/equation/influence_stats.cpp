/*
 * Computes deletion diagnostics for every row of a fitted least-squares regression without
 * refitting it. One pass over the rows accumulates the weighted moment matrix X'WX, which
 * invert_spd replaces by its inverse. A second pass combines that inverse with each row's
 * regressors, weight and residual to get the hat value, and from it every other statistic. The
 * residuals and SSR must come from the same fit and weights as the regressors, since nothing here
 * recomputes them.
 */
#include "estimation/equation/influence_stats.h"

#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"

namespace {

// Relative to the largest diagonal element: with a largest of 1e4, a pivot must exceed 1e-8.
constexpr double kPivotTolerance = 1e-12;

// In-place inverse of a positive definite k x k matrix (row-major) by Cholesky; false when a
// pivot falls below the relative tolerance.
bool invert_spd(std::vector<double>& a, int k) {
  std::vector<double> l(static_cast<size_t>(k) * k, 0.0);
  double largest = 0;
  for (int i = 0; i < k; ++i) largest = std::max(largest, std::fabs(a[static_cast<size_t>(i) * k + i]));
  for (int j = 0; j < k; ++j) {
    double d = a[static_cast<size_t>(j) * k + j];
    for (int m = 0; m < j; ++m) d -= l[static_cast<size_t>(j) * k + m] * l[static_cast<size_t>(j) * k + m];
    // The negated test also rejects a NaN pivot and an all-zero matrix. The input is still
    // unmodified here, because the factor is built in l.
    if (!(d > kPivotTolerance * largest)) return false;
    l[static_cast<size_t>(j) * k + j] = std::sqrt(d);
    for (int i = j + 1; i < k; ++i) {
      double s = a[static_cast<size_t>(i) * k + j];
      for (int m = 0; m < j; ++m) s -= l[static_cast<size_t>(i) * k + m] * l[static_cast<size_t>(j) * k + m];
      l[static_cast<size_t>(i) * k + j] = s / l[static_cast<size_t>(j) * k + j];
    }
  }
  // Columns of the inverse: solve L L' z = e_c.
  for (int c = 0; c < k; ++c) {
    std::vector<double> z(static_cast<size_t>(k), 0.0);
    z[static_cast<size_t>(c)] = 1;
    for (int i = 0; i < k; ++i) {
      double s = z[static_cast<size_t>(i)];
      for (int m = 0; m < i; ++m) s -= l[static_cast<size_t>(i) * k + m] * z[static_cast<size_t>(m)];
      z[static_cast<size_t>(i)] = s / l[static_cast<size_t>(i) * k + i];
    }
    for (int i = k - 1; i >= 0; --i) {
      double s = z[static_cast<size_t>(i)];
      // Back substitution reads l with its indices swapped, which is L' without storing a
      // transpose.
      for (int m = i + 1; m < k; ++m) s -= l[static_cast<size_t>(m) * k + i] * z[static_cast<size_t>(m)];
      z[static_cast<size_t>(i)] = s / l[static_cast<size_t>(i) * k + i];
    }
    for (int i = 0; i < k; ++i) a[static_cast<size_t>(i) * k + c] = z[static_cast<size_t>(i)];
  }
  return true;
}

}  // namespace

bool ComputeInfluenceStats(const InfluenceInput& in, bool withDfbetas, std::vector<InfluenceRow>& out) {
  if (ErrorCode() != 0) return false;
  const int k = in.k;
  // Done before the inversion, so a singular matrix leaves zero-filled rows in out, while an
  // already pending error leaves out untouched.
  out.assign(static_cast<size_t>(in.rows), InfluenceRow());
  std::vector<double> a(static_cast<size_t>(k) * k, 0.0);
  for (int t = 0; t < in.rows; ++t) {
    const double w = in.weights ? in.weights[t] : 1.0;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) a[static_cast<size_t>(i) * k + j] += w * in.x[static_cast<size_t>(i)][t] * in.x[static_cast<size_t>(j)][t];
  }
  if (!invert_spd(a, k)) {
    SetErrorText(kErrNearSingular, "", "error. Regressors may be perfectly collinear.");
    return false;
  }
  const double na = na_value();
  std::vector<double> xi(static_cast<size_t>(k)), v(static_cast<size_t>(k));
  for (int t = 0; t < in.rows; ++t) {
    InfluenceRow& r = out[static_cast<size_t>(t)];
    const double w = in.weights ? in.weights[t] : 1.0;
    const double e = in.resid[t];
    for (int j = 0; j < k; ++j) xi[static_cast<size_t>(j)] = in.x[static_cast<size_t>(j)][t];
    double h = 0;
    for (int i = 0; i < k; ++i) {
      double s = 0;
      for (int j = 0; j < k; ++j) s += a[static_cast<size_t>(i) * k + j] * xi[static_cast<size_t>(j)];
      v[static_cast<size_t>(i)] = s;
      h += xi[static_cast<size_t>(i)] * s;
    }
    r.hat = w * h;
    const double d = 1 - r.hat;
    const double dfRest = in.n - 1 - k;
    // The hat value is already stored and survives this branch; only the other statistics become
    // NA.
    if (!(d > 1e-12) || !(w > 0) || !(dfRest > 0) || is_na(e)) {
      r.rstudent = r.dffits = r.droppedResid = r.covratio = na;
      if (withDfbetas) r.dfbetas.assign(static_cast<size_t>(k), na);
      continue;
    }
    r.droppedResid = e / d;
    // Error variance with row t deleted. With ssr 10, w 1, e 2, hat 0.2, n 12 and k 1: the dropped
    // residual is 2.5, so (10 - 5) / 10 = 0.5.
    const double s2i = (in.ssr - w * e * r.droppedResid) / dfRest;
    // 1/w + h/d is the variance factor of predicting row t from the fit without it, and equals
    // 1/(w*d).
    r.rstudent = s2i > 0 ? r.droppedResid / std::sqrt(s2i * (1 / w + h / d)) : na;
    r.dffits = s2i > 0 && h > 0 ? w * h * r.droppedResid / std::sqrt(s2i * h) : na;
    r.covratio = std::pow((in.n - k) * s2i / in.ssr, k) / d;
    if (withDfbetas) {
      r.dfbetas.resize(static_cast<size_t>(k));
      for (int j = 0; j < k; ++j) {
        // Change in coefficient j caused by deleting the row; v is the inverse times the row's
        // regressors, kept from the hat value loop.
        const double delta = w * r.droppedResid * v[static_cast<size_t>(j)];
        const double scale = s2i * a[static_cast<size_t>(j) * k + j];
        r.dfbetas[static_cast<size_t>(j)] = scale > 0 ? delta / std::sqrt(scale) : na;
      }
    }
  }
  return true;
}
