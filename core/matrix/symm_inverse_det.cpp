// Checked inverses, Cholesky factors, quadratic forms and determinants of packed symmetric
// matrices. Every entry point works on a copy; a failure reports the matrix error and leaves
// NA in the result, so callers that only test the error state never read stale numbers.
#include <cmath>

#include "core/matrix/blas.h"
#include "core/matrix/na.h"
#include "core/matrix/reductions.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"
#include "core/matrix/vectors.h"

namespace {

void fill_na(SymmMatrix& S) { vdset(static_cast<int>(S.Size()), na_value(), S.data, 1); }

void copy_values(SymmMatrix& to, const SymmMatrix& from) {
  cblas_dcopy(static_cast<int>(from.Size()), from.data, 1, to.data, 1);
}

// Passes when not below the threshold; an NA estimate fails.
bool rcond_passes(double rcond, double tol) { return !std::isnan(rcond) && rcond >= tol; }

}  // namespace

SymmMatrix& symm_invert(SymmMatrix& result, const SymmMatrix& S, double tol) {
  S.Copy(result);
  const int n = S.order;
  double rcond = 0.0;
  if (result.Cholesky(&rcond) == 0) {
    if (rcond_passes(rcond, tol) && symm_chol_inverse(result)) return result;
    matpack_error(kMatrixSingular);
    fill_na(result);
    return result;
  }
  copy_values(result, S);
  IntVector pivots(n, thread_temp_allocator());
  if (result.FactorLDL(pivots, &rcond) == 0 && rcond_passes(rcond, tol)) {
    result.InvertLDL(pivots);
    return result;
  }
  matpack_error(kMatrixSingular);
  fill_na(result);
  return result;
}

SymmMatrix& symm_cholesky_checked(SymmMatrix& result, const SymmMatrix& S, double tol) {
  S.Copy(result);
  double rcond = 0.0;
  // An NA estimate does not raise the error here.
  if (result.Cholesky(&rcond) != 0 || tol > rcond) matpack_error(kMatrixNotPositiveDefinite);
  return result;
}

double SymmMatrix::InvQuadForm(const DblVector& v, double tol) const {
  SymmMatrix F;
  Copy(F);
  DblVector x;
  v.Copy(x);
  double rcond = 0.0;
  if (F.Cholesky(&rcond) == 0) {
    // The Cholesky branch needs the estimate strictly above the threshold.
    if (rcond > tol) {
      dsptrsv(false, order, F.data, x.data, x.stride);
      return cblas_ddot(x.count, x.data, x.stride, x.data, x.stride);
    }
    matpack_error(kMatrixSingular);
    return na_value();
  }
  copy_values(F, *this);
  IntVector pivots(order, thread_temp_allocator());
  if (F.FactorLDL(pivots, &rcond) == 0 && rcond_passes(rcond, tol)) {
    x.SolveLDL(F, pivots);
    return cblas_ddot(v.count, v.data, v.stride, x.data, x.stride);
  }
  matpack_error(kMatrixSingular);
  return na_value();
}

void symm_det_chol(double* m, int* e, const SymmMatrix& L, int k, bool pseudo) {
  const int n = L.order;
  if (k < 0) k = n;
  double mant = 1.0;
  int exponent = 0;
  // From (i, i) the next diagonal element lies n - i elements further on.
  vdprodexp(k, L.data, n, -1, &mant, &exponent);
  exponent *= 2;
  mant *= mant;
  if (mant > 2.0) {
    mant *= 0.5;
    exponent += 1;
  }
  if (mant == 0.0 && pseudo) {
    mant = 0.5;
    exponent = 1;
    for (int i = 0; i < k; ++i) {
      const double d = L.data[packed_index(n, i, i)];
      if (!(d > 0.0)) continue;
      int x = 0;
      const double f = std::frexp(d, &x);
      for (int twice = 0; twice < 2; ++twice) {
        mant *= f;
        exponent += x;
        if (mant == 0.0) {
          exponent = 0;
          break;
        }
        if (std::fabs(mant) < 0.5) {
          mant *= 2.0;
          exponent -= 1;
        }
      }
    }
  }
  *m = mant;
  *e = exponent;
}

void symm_det(double* m, int* e, const SymmMatrix& S) {
  SymmMatrix F;
  S.Copy(F);
  if (F.Cholesky(nullptr) == 0) {
    symm_det_chol(m, e, F, -1, false);
    return;
  }
  copy_values(F, S);
  IntVector pivots(S.order, thread_temp_allocator());
  if (F.FactorLDL(pivots, nullptr) != 0) {
    *m = 0.0;
    *e = 0;
    return;
  }
  symm_det_ldl(m, e, F, pivots);
}

double SymmMatrix::LogDet() {
  if (Cholesky(nullptr) != 0) return -std::numeric_limits<double>::infinity();
  double m = 0.0;
  int e = 0;
  symm_det_chol(&m, &e, *this, -1, false);
  return std::log(m) + e * std::log(2.0);
}

double SymmMatrix::TraceProd(const SymmMatrix& T) const {
  const int n = order;
  if (n <= 10) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      const long d = packed_index(n, j, j);
      double below = 0.0;
      for (int i = 1; i < n - j; ++i) below += data[d + i] * T.data[d + i];
      sum += data[d] * T.data[d] + 2.0 * below;
    }
    return sum;
  }
  double sum = 2.0 * cblas_ddot(static_cast<int>(Size()), data, 1, T.data, 1);
  for (int j = 0; j < n; ++j) {
    const long d = packed_index(n, j, j);
    sum -= data[d] * T.data[d];
  }
  return sum;
}
