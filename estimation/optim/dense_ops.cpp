/*
 * Supplies the matrix work for factoring, solving, inverting and judging the conditioning of
 * positive definite matrices. InvertSPD and UnitDiagonalRCond both factor a copy with
 * CholeskyInPlace, then send unit vectors through SolveLower and SolveLowerTransposed to get the
 * inverse column by column. Sizes are not checked, so n must match the vectors passed.
 */
#include "estimation/optim/dense_ops.h"

#include <algorithm>
#include <cmath>

namespace optim {

double Dot(const Vec& a, const Vec& b) {
  double s = 0;
  for (size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

// Keeps the sum of squares as scale² * ssq, so squaring large or tiny entries cannot overflow or
// underflow. For {3, 4}, scale ends at 4 and ssq at 1 + 9/16, giving 4 * 1.25 = 5.
double Norm(const Vec& a) {
  double scale = 0, ssq = 1;
  for (double v : a) {
    // A leading zero would otherwise compute 0 / 0.
    if (v == 0) continue;
    const double x = std::fabs(v);
    if (scale < x) {
      ssq = 1 + ssq * (scale / x) * (scale / x);
      scale = x;
    } else {
      ssq += (x / scale) * (x / scale);
    }
  }
  return scale * std::sqrt(ssq);
}

// y is cleared before x is read, so the two must be different vectors.
void MatVec(const Vec& A, int n, const Vec& x, Vec& y) {
  y.assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = 0; j < n; ++j) s += A[static_cast<size_t>(i) * n + j] * x[static_cast<size_t>(j)];
    y[static_cast<size_t>(i)] = s;
  }
}

double QuadForm(const Vec& A, int n, const Vec& x) {
  Vec y;
  MatVec(A, n, x, y);
  return Dot(x, y);
}

// Works column by column and reads only the lower triangle. {4, 2, 2, 5} becomes {2, 0, 1, 2}. On
// failure A is left partly overwritten.
int CholeskyInPlace(Vec& A, int n) {
  for (int j = 0; j < n; ++j) {
    double d = A[static_cast<size_t>(j) * n + j];
    for (int k = 0; k < j; ++k) d -= A[static_cast<size_t>(j) * n + k] * A[static_cast<size_t>(j) * n + k];
    // The negated test also rejects a NaN pivot.
    if (!(d > 0) || !std::isfinite(d)) return j + 1;
    const double l = std::sqrt(d);
    A[static_cast<size_t>(j) * n + j] = l;
    for (int i = j + 1; i < n; ++i) {
      double s = A[static_cast<size_t>(i) * n + j];
      for (int k = 0; k < j; ++k) s -= A[static_cast<size_t>(i) * n + k] * A[static_cast<size_t>(j) * n + k];
      A[static_cast<size_t>(i) * n + j] = s / l;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) A[static_cast<size_t>(i) * n + j] = 0;
  return 0;
}

// Forward substitution: row i uses the entries of b already solved above it. The diagonal of L
// must be nonzero.
void SolveLower(const Vec& L, int n, Vec& b) {
  for (int i = 0; i < n; ++i) {
    double s = b[static_cast<size_t>(i)];
    for (int k = 0; k < i; ++k) s -= L[static_cast<size_t>(i) * n + k] * b[static_cast<size_t>(k)];
    b[static_cast<size_t>(i)] = s / L[static_cast<size_t>(i) * n + i];
  }
}

// Back substitution from the last row; L' is read as the columns of L, so no transposed copy is
// needed.
void SolveLowerTransposed(const Vec& L, int n, Vec& b) {
  for (int i = n - 1; i >= 0; --i) {
    double s = b[static_cast<size_t>(i)];
    for (int k = i + 1; k < n; ++k) s -= L[static_cast<size_t>(k) * n + i] * b[static_cast<size_t>(k)];
    b[static_cast<size_t>(i)] = s / L[static_cast<size_t>(i) * n + i];
  }
}

// If the factorisation fails A is untouched, but the final finite check can return false after A
// has been overwritten.
bool InvertSPD(Vec& A, int n) {
  Vec L = A;
  if (CholeskyInPlace(L, n) != 0) return false;
  Vec column(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[static_cast<size_t>(j)] = 1;
    SolveLower(L, n, column);
    SolveLowerTransposed(L, n, column);
    for (int i = 0; i < n; ++i) A[static_cast<size_t>(i) * n + j] = column[static_cast<size_t>(i)];
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      // Rounding leaves the two triangles slightly different; averaging makes the result exactly
      // symmetric.
      const double m = 0.5 * (A[static_cast<size_t>(i) * n + j] + A[static_cast<size_t>(j) * n + i]);
      A[static_cast<size_t>(i) * n + j] = A[static_cast<size_t>(j) * n + i] = m;
    }
  return !HasNonFinite(A);
}

// Each row gives its diagonal plus or minus the absolute sum of the rest: {2, 1, 1, 3} gives [1,
// 3] and [2, 4], so the bounds are 1 and 4.
void EigenBounds(const Vec& A, int n, double& lo, double& hi) {
  lo = HUGE_VAL;
  hi = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    double r = 0;
    for (int j = 0; j < n; ++j)
      if (j != i) r += std::fabs(A[static_cast<size_t>(i) * n + j]);
    const double d = A[static_cast<size_t>(i) * n + i];
    lo = std::min(lo, d - r);
    hi = std::max(hi, d + r);
  }
  if (n == 0) lo = hi = 0;
}

// Multiplies the 1-norms of the scaled matrix and its inverse. {4, 2, 2, 4} scales to {1, 0.5,
// 0.5, 1}; the norms are 1.5 and 2, so the result is 1/3.
double UnitDiagonalRCond(const Vec& A, int n) {
  Vec S = A;
  for (int i = 0; i < n; ++i) {
    const double d = A[static_cast<size_t>(i) * n + i];
    if (!(d > 0)) return 0;
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      S[static_cast<size_t>(i) * n + j] /=
          std::sqrt(A[static_cast<size_t>(i) * n + i] * A[static_cast<size_t>(j) * n + j]);
  if (CholeskyInPlace(S, n) != 0) return 0;
  // The inverse's 1-norm from the factor: exact for the small orders the optimisers see.
  Vec column(static_cast<size_t>(n));
  double invNorm = 0, norm = 0;
  for (int j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[static_cast<size_t>(j)] = 1;
    SolveLower(S, n, column);
    SolveLowerTransposed(S, n, column);
    double s = 0;
    for (double v : column) s += std::fabs(v);
    invNorm = std::max(invNorm, s);
  }
  // S now holds the factor, so the scaled entries are formed again from A.
  for (int j = 0; j < n; ++j) {
    double s = 0;
    for (int i = 0; i < n; ++i)
      s += std::fabs(A[static_cast<size_t>(i) * n + j]) /
           std::sqrt(A[static_cast<size_t>(i) * n + i] * A[static_cast<size_t>(j) * n + j]);
    norm = std::max(norm, s);
  }
  if (!(invNorm > 0) || !std::isfinite(invNorm)) return 0;
  return 1.0 / (norm * invNorm);
}

bool HasNonFinite(const Vec& v) {
  for (double x : v)
    if (!std::isfinite(x)) return true;
  return false;
}

}  // namespace optim
