// Bunch-Kaufman L D L' factorisation of packed symmetric matrices (LAPACK DSPTRF and friends),
// the unpivoted in-place form, and determinants from a pivoted factor.
#include <cmath>

#include "core/matrix/blas.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"

namespace {
inline double& elem(const SymmMatrix& S, int i, int j) { return S.data[packed_index(S.order, i, j)]; }
}  // namespace

int SymmMatrix::FactorLDL(IntVector& ipiv, double* rcond) {
  // The norm has to be taken here, since DSPTRF overwrites the matrix that the condition estimate
  // refers to.
  const double norm = rcond ? symm_norm1(*this) : 0.0;
  SerialBlasScope serial(order <= kSerialBlasOrder);
  const int info = order == 0 ? 0 : LAPACKE_dsptrf_work(LAPACK_COL_MAJOR, 'L', order, data, ipiv.data);
  if (rcond) *rcond = RCondLDL(ipiv, norm);
  return info;
}

// Works on the factor and pivots left by FactorLDL, with anorm being the norm of the matrix before
// factoring. An empty matrix counts as perfectly conditioned; a failed allocation returns 0, which
// a threshold test treats as singular.
double SymmMatrix::RCondLDL(const IntVector& ipiv, double anorm) const {
  if (order == 0) return 1.0;
  TempBlock work(sizeof(double) * 2 * static_cast<size_t>(order));
  TempBlock iwork(sizeof(lapack_int) * static_cast<size_t>(order));
  if (!work.get() || !iwork.get()) return 0.0;
  double rcond = 0.0;
  SerialBlasScope serial(order <= kSerialBlasOrder);
  LAPACKE_dspcon_work(LAPACK_COL_MAJOR, 'L', order, data, ipiv.data, anorm, &rcond, work.as<double>(),
                      iwork.as<lapack_int>());
  return rcond;
}

void SymmMatrix::InvertLDL(const IntVector& ipiv) {
  if (order == 0) return;
  TempBlock work(sizeof(double) * static_cast<size_t>(order));
  if (!work.get()) return;
  SerialBlasScope serial(order <= kSerialBlasOrder);
  LAPACKE_dsptri_work(LAPACK_COL_MAJOR, 'L', order, data, ipiv.data, work.as<double>());
}

// Builds the factor column by column, subtracting the contribution of the finished columns before
// dividing by the pivot. D ends up on the diagonal and L below it, its unit diagonal implied: [4
// 2; 2 3] becomes 4, 0.5 and 3 - 2*0.5 = 2. A zero pivot at column j returns j + 1.
int SymmMatrix::FactorLDLNoPivot() {
  const int n = order;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) {
      const double dljk = elem(*this, k, k) * elem(*this, j, k);
      if (dljk == 0.0) continue;
      for (int i = j; i < n; ++i) elem(*this, i, j) -= dljk * elem(*this, i, k);
    }
    const double d = elem(*this, j, j);
    if (d == 0.0) return j + 1;
    const double inv = 1.0 / d;
    for (int i = j + 1; i < n; ++i) elem(*this, i, j) *= inv;
  }
  return 0;
}

// Overwrites the right-hand side with the solution. The stride is not passed to LAPACK, so the
// elements must be contiguous and number at least F.order.
void DblVector::SolveLDL(const SymmMatrix& F, const IntVector& ipiv) {
  if (F.order == 0) return;
  SerialBlasScope serial(F.order <= kSerialBlasOrder);
  LAPACKE_dsptrs_work(LAPACK_COL_MAJOR, 'L', F.order, 1, F.data, ipiv.data, data, count);
}

// The determinant is returned as m * 2^e to avoid overflow and underflow; the start 0.5 * 2^1 is
// 1. Negative pivots mark both rows of a 2-by-2 block.
void symm_det_ldl(double* m, int* e, const SymmMatrix& F, const IntVector& ipiv) {
  double mant = 0.5;
  int exponent = 1;
  const int n = F.order;
  double t = 0.0;
  bool secondOfBlock = false;
  for (int i = 0; i < n; ++i) {
    double a;
    if (ipiv[i] > 0) {
      a = elem(F, i, i);
      secondOfBlock = false;
    } else if (!secondOfBlock) {
      // The two factors of a 2-by-2 block multiply to its determinant without forming the
      // product of its diagonal elements.
      t = std::fabs(elem(F, i + 1, i));
      // With diagonals 1 and 3 and off-diagonal 2, this gives 0.5*3 - 2 = -0.5; the next step
      // multiplies by t = 2, making -1.
      a = (elem(F, i, i) / t) * elem(F, i + 1, i + 1) - t;
      secondOfBlock = true;
    } else {
      a = t;
      secondOfBlock = false;
    }
    int ae = 0;
    mant *= std::frexp(a, &ae);
    exponent += ae;
    if (mant == 0.0) {
      exponent = 0;
      break;
    }
    // Two mantissas of at least 0.5 multiply to at least 0.25, so one doubling is enough to
    // normalise.
    if (std::fabs(mant) < 0.5) {
      mant *= 2.0;
      exponent -= 1;
    }
  }
  *m = mant;
  *e = exponent;
}
