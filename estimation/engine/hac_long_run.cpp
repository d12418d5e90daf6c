/*
 * Builds the middle matrix of a HAC sandwich from a table of scores. HacMiddleMatrix runs the
 * sequence: optionally fit a VAR to the scores and go on with its residuals, pick a bandwidth from
 * those, form the kernel-weighted sum of lagged cross products, then undo the whitening with the
 * VAR's coefficients. The bandwidth is chosen after whitening, so the data rules see the whitened
 * scores. Matrices are flat row-major vectors, and small Cholesky helpers solve the normal
 * equations. Failures of the whitening step go through the shared error state, while unusable
 * bandwidths come back as NA values.
 */
#include "estimation/engine/hac_long_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/matrix/na.h"
#include "libs/common/text/text_helpers.h"
#include "estimation/engine/coef_covariance.h"

namespace {

// Relative to the largest diagonal entry, so rescaling the whole matrix does not change which
// pivots are rejected.
constexpr double kPivotTolerance = 1e-12;

using Full = std::vector<double>;

// Separates kernels whose lag statistics weight by j from those that weight by j squared; an order
// other than 1 takes the squared branch.
bool first_order(HacKernel kernel) { return KernelInfo(kernel).order == 1; }

// In-place Cholesky of an n x n row-major matrix (lower triangle); false when a pivot falls below
// the relative tolerance.
bool cholesky(Full& a, int n) {
  // The scale is read before the loop below starts to overwrite the diagonal with square roots.
  double largest = 0;
  for (int i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(a[static_cast<size_t>(i) * n + i]));
  for (int j = 0; j < n; ++j) {
    double d = a[static_cast<size_t>(j) * n + j];
    for (int l = 0; l < j; ++l) d -= a[static_cast<size_t>(j) * n + l] * a[static_cast<size_t>(j) * n + l];
    // Written as a negated comparison so that a NaN pivot fails too. An all-zero matrix also
    // fails, since 0 > 0 is false. On failure the matrix is left partly overwritten.
    if (!(d > kPivotTolerance * largest) || !std::isfinite(d)) return false;
    d = std::sqrt(d);
    a[static_cast<size_t>(j) * n + j] = d;
    for (int i = j + 1; i < n; ++i) {
      double s = a[static_cast<size_t>(i) * n + j];
      for (int l = 0; l < j; ++l) s -= a[static_cast<size_t>(i) * n + l] * a[static_cast<size_t>(j) * n + l];
      a[static_cast<size_t>(i) * n + j] = s / d;
    }
  }
  return true;
}

// Solves L L' x = b for the columns of b (n x m, row-major).
void cholesky_solve(const Full& l, int n, Full& b, int m) {
  for (int c = 0; c < m; ++c) {
    // Forward pass with L. The result replaces b and is the right-hand side of the backward pass
    // below.
    for (int i = 0; i < n; ++i) {
      double s = b[static_cast<size_t>(i) * m + c];
      for (int j = 0; j < i; ++j) s -= l[static_cast<size_t>(i) * n + j] * b[static_cast<size_t>(j) * m + c];
      b[static_cast<size_t>(i) * m + c] = s / l[static_cast<size_t>(i) * n + i];
    }
    // Backward pass with L', read from the lower triangle by swapping the indices; the upper
    // triangle still holds the entries of the original matrix and must not be used.
    for (int i = n - 1; i >= 0; --i) {
      double s = b[static_cast<size_t>(i) * m + c];
      for (int j = i + 1; j < n; ++j) s -= l[static_cast<size_t>(j) * n + i] * b[static_cast<size_t>(j) * m + c];
      b[static_cast<size_t>(i) * m + c] = s / l[static_cast<size_t>(i) * n + i];
    }
  }
}

// Log-determinant of a symmetric positive definite k x k matrix; NaN when it is not one.
double log_det(Full a, int k) {
  // The matrix is taken by value because the factorization destroys it. As det = (product of L's
  // diagonal) squared, each entry adds twice its log: diag(4, 9) has L diagonal 2, 3 and gives 2
  // (log 2 + log 3) = log 36.
  if (!cholesky(a, k)) return std::nan("");
  double s = 0;
  for (int i = 0; i < k; ++i) s += 2 * std::log(a[static_cast<size_t>(i) * k + i]);
  return s;
}

// The lagged regressors of row t: s_{t-1}', ..., s_{t-p}'.
double lagged(const ScoreMatrix& s, int t, int col) { return s.at(t - 1 - col / s.k, col % s.k); }

// Residual cross products of the regressions of s_t on its first p lags over the rows from..T-1;
// false when the lag block is singular.
bool residual_cross_products(const ScoreMatrix& s, int p, int from, Full& out) {
  // Each equation has m = p k regressors, ordered by lag and then by column. With k = 2, regressor
  // 3 is column 1 of row t-2. The starting row must be at least p, or the lagged reads would fall
  // before row 0.
  const int k = s.k, m = p * k;
  Full yy(static_cast<size_t>(k) * k, 0.0), zz(static_cast<size_t>(m) * m, 0.0), zy(static_cast<size_t>(m) * k, 0.0);
  for (int t = from; t < s.rows; ++t) {
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) yy[static_cast<size_t>(i) * k + j] += s.at(t, i) * s.at(t, j);
    for (int a = 0; a < m; ++a) {
      const double za = lagged(s, t, a);
      for (int b = 0; b < m; ++b) zz[static_cast<size_t>(a) * m + b] += za * lagged(s, t, b);
      for (int j = 0; j < k; ++j) zy[static_cast<size_t>(a) * k + j] += za * s.at(t, j);
    }
  }
  out = yy;
  // With no lags there is nothing to project out, so the raw cross products are the answer.
  if (m == 0) return true;
  if (!cholesky(zz, m)) return false;
  // The solve works in place, and zy itself is needed again below for Y'Z (Z'Z)^-1 Z'Y, the part
  // subtracted from Y'Y.
  Full b = zy;
  cholesky_solve(zz, m, b, k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      double q = 0;
      for (int a = 0; a < m; ++a) q += zy[static_cast<size_t>(a) * k + i] * b[static_cast<size_t>(a) * k + j];
      out[static_cast<size_t>(i) * k + j] -= q;
    }
  return true;
}

// A whole non-negative number from an option text; -1 when it is not one.
int whole_number(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "4" gives 4, while "4.5", "4x", "-1" and the empty text give
  // -1.
  if (text.empty() || !end || *end != '\0' || !std::isfinite(v) || v < 0 || v != std::floor(v)) return -1;
  return static_cast<int>(v);
}

// Indexed by the codes of BandwidthMethod(), in the order SelectHacBandwidth branches on them: 0
// fixed, 1 Andrews, 2 Newey-West automatic, 3 user.
const char* const kMethodNames[] = {"Newey-West fixed", "Andrews", "Newey-West automatic", "User"};

}  // namespace

double FixedNeweyWestBandwidth(HacKernel kernel, double rows) {
  // At 100 rows the power is 1 whatever the exponent, so the result is 4 for Quadratic-Spectral
  // and 5 for the other kernels.
  const double b = std::floor(4.0 * std::pow(rows / 100.0, KernelInfo(kernel).fixedLagExponent));
  return kernel == HacKernel::QuadraticSpectral ? b : b + 1;
}

double AndrewsAlpha(HacKernel kernel, const ScoreMatrix& s) {
  double a1 = 0, a2 = 0, d = 0;
  for (int j = 0; j < s.k; ++j) {
    double num = 0, den = 0;
    for (int t = 1; t < s.rows; ++t) {
      num += s.at(t, j) * s.at(t - 1, j);
      den += s.at(t - 1, j) * s.at(t - 1, j);
    }
    // A column that is zero in all rows but the last makes this 0/0; the NaN carries through
    // alpha, and SelectHacBandwidth turns it into NA.
    const double rho = num / den;
    double ssr = 0;
    for (int t = 1; t < s.rows; ++t) {
      const double e = s.at(t, j) - rho * s.at(t - 1, j);
      ssr += e * e;
    }
    const double var = ssr / (s.rows - 1);
    const double v2 = var * var;
    // Both numerators are accumulated and the kernel's order picks one at the end. With a single
    // column the variance cancels: rho = 0.5 gives a1/d = 1 / (0.25 * 2.25) = 1.78 and a2/d = 1 /
    // 0.0625 = 16. With several columns, the squared variances act as weights.
    a1 += 4 * rho * rho * v2 / (std::pow(1 - rho, 6) * (1 + rho) * (1 + rho));
    a2 += 4 * rho * rho * v2 / std::pow(1 - rho, 8);
    d += v2 / std::pow(1 - rho, 4);
  }
  return (first_order(kernel) ? a1 : a2) / d;
}

double NeweyWestAlpha(HacKernel kernel, const ScoreMatrix& s, int lag) {
  // The columns are added up row by row first, so the autocovariances below are those of one
  // series, not of a matrix.
  std::vector<double> z(static_cast<size_t>(s.rows), 0.0);
  for (int t = 0; t < s.rows; ++t)
    for (int j = 0; j < s.k; ++j) z[static_cast<size_t>(t)] += s.at(t, j);
  double sq = 0, s0 = 0;
  // A lag of -1, as whole_number gives for unusable text, skips the loop; the 0/0 that follows
  // ends as an NA bandwidth.
  for (int j = 0; j <= lag && j < s.rows; ++j) {
    // Not divided by the number of rows, because that factor cancels in sq / s0.
    double g = 0;
    for (int t = j; t < s.rows; ++t) g += z[static_cast<size_t>(t)] * z[static_cast<size_t>(t - j)];
    const double v = first_order(kernel) ? j : static_cast<double>(j) * j;
    sq += v * 2 * g;
    // Lags above 0 count twice, for +j and -j; lag 0 counts once.
    s0 += j == 0 ? g : 2 * g;
  }
  const double r = sq / s0;
  return r * r;
}

double SelectHacBandwidth(const LsCovSettings& settings, const ScoreMatrix& scores, int* neweyWestLag) {
  const HacKernel kernel = settings.kernel;
  const HacKernelInfo& info = KernelInfo(kernel);
  const double rows = scores.rows;
  const int method = settings.BandwidthMethod();
  // Cleared first so that the caller sees -1 on each path that does not use the automatic
  // Newey-West rule.
  if (neweyWestLag) *neweyWestLag = -1;
  double b = na_value();
  // Leaves before any rule is applied; HacMiddleMatrix treats this NA as normal and not as a
  // failed rule.
  if (kernel == HacKernel::None) return b;
  if (method == 0) {
    b = FixedNeweyWestBandwidth(kernel, rows);
  } else if (method == 3) {
    b = settings.UserBandwidth();
  } else {
    double alpha;
    if (method == 1) {
      alpha = AndrewsAlpha(kernel, scores);
    } else {
      const int lag = settings.nwLag == "*"
                          ? static_cast<int>(std::floor(4.0 * std::pow(rows / 100.0, info.neweyWestExponent)))
                          : whole_number(settings.nwLag);
      if (neweyWestLag) *neweyWestLag = lag;
      alpha = NeweyWestAlpha(kernel, scores, lag);
    }
    // The offset is added to the two data-driven rules only; the fixed and user bandwidths do not
    // get it.
    b = info.andrewsConstant * std::pow(rows * alpha, info.bandwidthExponent) + settings.Offset();
    if (method == 2 && kernel != HacKernel::QuadraticSpectral) b += 1;
  }
  if (!std::isfinite(b)) return na_value();
  // Truncation comes after the offset and the +1, so 3.7 becomes 3. A value such as 0.6 becomes 0
  // and is then raised to 1, because the bandwidth divides the lag in KernelLongRunSum.
  if (settings.bwInteger) b = std::floor(b);
  return b == 0 ? 1 : b;
}

std::vector<double> KernelLongRunSum(HacKernel kernel, double bandwidth, const ScoreMatrix& s) {
  // Lag 0 keeps the initial weight 1, and the loop starts at lag 1, so the bandwidth is not used
  // as a divisor when there is only one weight.
  std::vector<double> weights(static_cast<size_t>(HacKernelLagCount(kernel, bandwidth, s.rows)), 1.0);
  for (size_t lag = 1; lag < weights.size(); ++lag) weights[lag] = HacKernelWeight(kernel, static_cast<double>(lag) / bandwidth);
  return LagWeightedLongRunSum(weights, s);
}

std::vector<double> LagWeightedLongRunSum(const std::vector<double>& weights, const ScoreMatrix& s) {
  const int k = s.k;
  Full m(static_cast<size_t>(k) * k, 0.0);
  const double w0 = weights.empty() ? 0.0 : weights[0];
  for (int t = 0; t < s.rows; ++t)
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) m[static_cast<size_t>(i) * k + j] += w0 * s.at(t, i) * s.at(t, j);
  // Weights for lags the sample does not reach are ignored, which matters for a user vector longer
  // than the sample.
  const int lags = std::min(static_cast<int>(weights.size()), s.rows);
  for (int lag = 1; lag < lags; ++lag) {
    const double w = weights[static_cast<size_t>(lag)];
    if (w == 0) continue;
    for (int t = lag; t < s.rows; ++t)
      for (int i = 0; i < k; ++i) {
        const double a = w * s.at(t, i);
        for (int j = 0; j < k; ++j) {
          const double g = a * s.at(t - lag, j);
          // Adding each product at (i, j) and at (j, i) covers lag j and its transpose together
          // and keeps the matrix symmetric. A diagonal cell receives the product twice, as the
          // formula needs.
          m[static_cast<size_t>(i) * k + j] += g;
          m[static_cast<size_t>(j) * k + i] += g;
        }
      }
  }
  return m;
}

int SelectWhiteningLags(const LsCovSettings& settings, const ScoreMatrix& s) {
  if (ErrorCode() != 0) return -1;
  const int maxLag = settings.MaxWhitenLags(s.rows);
  const int k = s.k;
  // Each candidate is fitted on the rows from maxLag on, so the criteria compare the same
  // observations: 100 rows with a maximum of 4 lags leave 96, even for p = 0.
  const double tsel = s.rows - maxLag;
  // The penalty per coefficient, already divided by the observations; it is multiplied by the p k
  // k coefficients of the VAR below.
  double h = 0;
  switch (settings.whitenMethod) {
    case kWhitenAic: h = 2 / tsel; break;
    case kWhitenSic: h = std::log(tsel) / tsel; break;
    default: h = 2 * std::log(std::log(tsel)) / tsel; break;
  }
  int best = -1;
  double bestValue = 0;
  for (int p = 0; p <= maxLag; ++p) {
    Full cp;
    // The sample size is tested before the regression is tried. One singular lag block ends the
    // whole search, even if shorter lags were already fitted.
    if (tsel <= 0 || !residual_cross_products(s, p, maxLag, cp)) {
      SetErrorText(kErrNearSingular, "", vstring("in lag-length selection."));
      return -1;
    }
    // The cross products are not divided by tsel, so k log(tsel) is subtracted: for a k x k
    // matrix, log det(S / n) = log det(S) - k log(n).
    const double ic = log_det(cp, k) - k * std::log(tsel) + k * (1 + std::log(2 * M_PI)) + p * k * k * h;
    // A residual matrix that is not positive definite only rules out this lag length; the search
    // goes on.
    if (std::isnan(ic)) continue;
    // The strict comparison keeps the shorter lag length on a tie.
    if (best < 0 || ic < bestValue) {
      best = p;
      bestValue = ic;
    }
  }
  if (best < 0) SetErrorText(kErrNearSingular, "", vstring("in lag-length selection."));
  return best;
}

bool WhiteningRegression(const ScoreMatrix& s, int p, ScoreMatrix& resid, std::vector<double>& coefs) {
  const int k = s.k, m = p * k;
  resid.k = k;
  // This can be zero or negative when p reaches the sample size; the sizing below guards against
  // that, and the row check further down then reports the error.
  resid.rows = s.rows - p;
  resid.values.assign(static_cast<size_t>(std::max(resid.rows, 0)) * k, 0.0);
  coefs.assign(static_cast<size_t>(m) * k, 0.0);
  Full zz(static_cast<size_t>(m) * m, 0.0);
  for (int t = p; t < s.rows; ++t)
    for (int a = 0; a < m; ++a) {
      const double za = lagged(s, t, a);
      for (int b = 0; b < m; ++b) zz[static_cast<size_t>(a) * m + b] += za * lagged(s, t, b);
      // coefs first collects Z'Y and is turned into the coefficients in place by cholesky_solve.
      for (int j = 0; j < k; ++j) coefs[static_cast<size_t>(a) * k + j] += za * s.at(t, j);
    }
  // More rows than regressors are required: 10 rows of 3 columns allow p = 2 (8 rows, 6
  // regressors) but not p = 3 (7 rows, 9 regressors). With p = 0 the factorization of the empty
  // block succeeds and the residuals are the scores themselves.
  if (resid.rows <= m || !cholesky(zz, m)) {
    SetErrorText(kErrNearSingular, "", vstring("in whitening regression"));
    return false;
  }
  cholesky_solve(zz, m, coefs, k);
  for (int t = p; t < s.rows; ++t)
    for (int j = 0; j < k; ++j) {
      double e = s.at(t, j);
      for (int a = 0; a < m; ++a) e -= lagged(s, t, a) * coefs[static_cast<size_t>(a) * k + j];
      resid.values[static_cast<size_t>(t - p) * k + j] = e;
    }
  return true;
}

bool RecolourLongRun(std::vector<double>& omega, const std::vector<double>& coefs, int p, int k) {
  // D = I - sum_j B_j' (k x k); the result D^-1 omega D^-T, by Gauss-Jordan with partial pivots.
  Full d(static_cast<size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i) d[static_cast<size_t>(i) * k + i] = 1;
  // The indices are swapped on purpose: coefs stores regressors in rows and equations in columns,
  // the transpose of the VAR matrices. For k = 1, p = 1 and a coefficient of 0.5, D is 0.5 and
  // omega is multiplied by 4.
  for (int j = 0; j < p; ++j)
    for (int r = 0; r < k; ++r)
      for (int c = 0; c < k; ++c) d[static_cast<size_t>(c) * k + r] -= coefs[(static_cast<size_t>(j) * k + r) * k + c];
  Full inv(static_cast<size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i) inv[static_cast<size_t>(i) * k + i] = 1;
  double scale = 0;
  // Taken before elimination changes d, so every pivot is judged against the original size of the
  // matrix.
  for (double v : d) scale = std::fmax(scale, std::fabs(v));
  for (int c = 0; c < k; ++c) {
    int piv = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(d[static_cast<size_t>(r) * k + c]) > std::fabs(d[static_cast<size_t>(piv) * k + c])) piv = r;
    // The negated test also catches NaN. Omega is filled with NA here so that the caller can
    // return it as it is.
    if (!(std::fabs(d[static_cast<size_t>(piv) * k + c]) > 1e-14 * scale)) {
      for (double& v : omega) v = na_value();
      return false;
    }
    for (int l = 0; l < k; ++l) {
      std::swap(d[static_cast<size_t>(c) * k + l], d[static_cast<size_t>(piv) * k + l]);
      std::swap(inv[static_cast<size_t>(c) * k + l], inv[static_cast<size_t>(piv) * k + l]);
    }
    const double pv = d[static_cast<size_t>(c) * k + c];
    for (int l = 0; l < k; ++l) {
      d[static_cast<size_t>(c) * k + l] /= pv;
      inv[static_cast<size_t>(c) * k + l] /= pv;
    }
    // Clears the column above and below the pivot, so d ends as the identity and inv as its
    // inverse without back substitution.
    for (int r = 0; r < k; ++r) {
      if (r == c) continue;
      const double f = d[static_cast<size_t>(r) * k + c];
      for (int l = 0; l < k; ++l) {
        d[static_cast<size_t>(r) * k + l] -= f * d[static_cast<size_t>(c) * k + l];
        inv[static_cast<size_t>(r) * k + l] -= f * inv[static_cast<size_t>(c) * k + l];
      }
    }
  }
  Full tmp(static_cast<size_t>(k) * k, 0.0), out(static_cast<size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i)
    for (int l = 0; l < k; ++l)
      for (int j = 0; j < k; ++j) tmp[static_cast<size_t>(i) * k + j] += inv[static_cast<size_t>(i) * k + l] * omega[static_cast<size_t>(l) * k + j];
  for (int i = 0; i < k; ++i)
    for (int l = 0; l < k; ++l)
      for (int j = 0; j < k; ++j) out[static_cast<size_t>(i) * k + j] += tmp[static_cast<size_t>(i) * k + l] * inv[static_cast<size_t>(j) * k + l];
  omega = out;
  return true;
}

bool HacMiddleMatrix(const LsCovSettings& settings, const ScoreMatrix& scores, HacOutcome& out) {
  if (ErrorCode() != 0) return false;
  const int k = scores.k;
  out = HacOutcome();
  int p = 0;
  // Only the criterion methods run the search; a fixed lag is read straight from the option text.
  if (settings.whitenMethod == kWhitenFixed) p = whole_number(settings.whitenLags);
  else if (settings.whitenMethod != kWhitenNone) p = SelectWhiteningLags(settings, scores);
  if (ErrorCode() != 0) return false;
  if (p < 0) p = 0;
  const ScoreMatrix* used = &scores;
  ScoreMatrix whitened;
  std::vector<double> coefs;
  // Tests the method and not p, so a chosen lag of 0 still takes this path and is reported as
  // whitening with 0 lags.
  if (settings.whitenMethod != kWhitenNone) {
    if (!WhiteningRegression(scores, p, whitened, coefs)) return false;
    used = &whitened;
    out.whitenLags = p;
    out.whitenRows = whitened.rows;
  }
  if (settings.kernel == HacKernel::User) {
    if (settings.userKernelWeights.empty()) {
      SetErrorText(kErrInvalidSpecification, "", vstring("for the user-specified kernel function. You must provide a name for the kernel weight vector."));
      return false;
    }
    // The vector's weights, lag 0 first, and no bandwidth.
    out.bandwidth = na_value();
    out.middle = LagWeightedLongRunSum(settings.userKernelWeights, *used);
  } else {
    out.bandwidth = SelectHacBandwidth(settings, *used, &out.neweyWestLag);
  }
  // Without a kernel only lag 0 counts and no bandwidth is used.
  if (is_na(out.bandwidth) && settings.kernel != HacKernel::None && settings.kernel != HacKernel::User) {
    out.middle.assign(static_cast<size_t>(k) * k, na_value());
    return true;
  }
  if (settings.kernel != HacKernel::User) out.middle = KernelLongRunSum(settings.kernel, out.bandwidth, *used);
  if (used != &scores) {
    // A singular recolouring matrix has already filled the result with NA, so the scaling is
    // skipped and the call still succeeds.
    if (!RecolourLongRun(out.middle, coefs, p, k)) return true;
    // Back on the scale of a sum over all the sample rows.
    const double scale = static_cast<double>(scores.rows) / whitened.rows;
    for (double& v : out.middle) v *= scale;
  }
  return true;
}

std::string DescribeHac(const LsCovSettings& s, const HacOutcome& o) {
  std::string text;
  if (s.whitenMethod != kWhitenNone) {
    text = "Prewhitening with ";
    if (s.whitenMethod == kWhitenFixed) {
      text += "lags = " + std::to_string(whole_number(s.whitenLags));
    } else {
      text += "lags";
      if (o.whitenLags >= 0) text += " = " + std::to_string(o.whitenLags);
      text += s.whitenMethod == kWhitenAic ? " from AIC maxlags" : s.whitenMethod == kWhitenSic ? " from SIC maxlags" : " from HQ maxlags";
      // Whitened rows plus lags give back the original sample size, which is what
      // SelectWhiteningLags used for the maximum: 96 + 4 = 100.
      text += " = " + std::to_string(s.MaxWhitenLags(o.whitenRows + std::max(o.whitenLags, 0)));
    }
    text += ", ";
  }
  const int method = s.BandwidthMethod();
  text += std::string(KernelInfo(s.kernel).name) + " kernel";
  // The user and None kernels return early because no bandwidth applies to them.
  if (s.kernel == HacKernel::User) return text + " = " + tabrix::common::upper_ascii(s.kernelWeightName);
  if (s.kernel == HacKernel::None) return text;
  text += std::string(", ") + (s.bwInteger ? "Integer " : "") + kMethodNames[method] + " bandwidth";
  if (!is_na(o.bandwidth)) text += " = " + number_to_text(o.bandwidth, "f.4").str();
  if ((method == 1 || method == 2) && s.Offset() != 0) text += " (with offset= " + number_to_text(s.Offset(), "g.12").str() + ")";
  if (method == 2) {
    text += ", NW automatic lag length";
    if (o.neweyWestLag >= 0) text += " = " + std::to_string(o.neweyWestLag);
  }
  return text;
}
