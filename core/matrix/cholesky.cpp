// Cholesky factorisations of packed lower symmetric matrices, their inverses, condition
// estimates and solves.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

namespace {
// Points at the diagonal element, so row i of the column is at offset i - j. In order 4, columns
// 0, 1 and 2 start at 0, 4 and 7.
inline double* column(SymmMatrix& S, int j) { return S.data + packed_index(S.order, j, j); }
// Needs i >= j. With the indices swapped it would land in another element: in order 4, (1, 2)
// gives 6, the place of (3, 1).
inline double& elem(SymmMatrix& S, int i, int j) { return S.data[packed_index(S.order, i, j)]; }

// Rows j+1..n-1 of column j less the contributions of columns 0..j-1 (no zero test).
void update_below(SymmMatrix& S, int j) {
  const int n = S.order;
  double* cj = column(S, j);
  for (int l = 0; l < j; ++l) {
    const double c = elem(S, j, l);
    const double* cl = S.data + packed_index(n, j, l);  // column l from row j
    // Starts below the diagonal because the callers reduce the diagonals themselves as each column
    // is finished; including i = 0 would subtract those terms twice.
    for (int i = 1; i < n - j; ++i) cj[i] -= c * cl[i];
  }
}
}  // namespace

// Largest absolute column sum, counting both halves: 6 for the rows (4, 2) and (2, 3). NA means
// the work array could not be allocated.
double symm_norm1(const SymmMatrix& S) {
  if (S.order == 0) return 0.0;
  TempBlock work(sizeof(double) * static_cast<size_t>(S.order));
  if (!work.get()) return na_value();
  SerialBlasScope serial(S.order <= kSerialBlasOrder);
  return lapack_dlansp('1', 'L', S.order, S.data, work.as<double>());
}

// Expects the factor in data and, in norm1, the norm of the matrix before it was factored. A
// failure gives 0, which callers read as singular.
double SymmMatrix::RCondChol(double norm1) const {
  if (order == 0) return 1.0;
  TempBlock work(sizeof(double) * 3 * static_cast<size_t>(order));
  TempBlock iwork(sizeof(lapack_int) * static_cast<size_t>(order));
  if (!work.get() || !iwork.get()) return 0.0;
  double rcond = 0.0;
  SerialBlasScope serial(order <= kSerialBlasOrder);
  if (LAPACKE_dppcon_work(LAPACK_COL_MAJOR, 'L', order, data, norm1, &rcond, work.as<double>(),
                          iwork.as<lapack_int>()) != 0)
    return 0.0;
  return rcond;
}

int SymmMatrix::Cholesky(double* rcond) {
  // Taken first, because the factorisation overwrites the matrix.
  const double norm = rcond ? symm_norm1(*this) : 0.0;
  SerialBlasScope serial(order <= kSerialBlasOrder);
  const int info = order == 0 ? 0 : LAPACKE_dpptrf_work(LAPACK_COL_MAJOR, 'L', order, data);
  if (rcond) *rcond = info != 0 ? 0.0 : RCondChol(norm);
  return info;
}

// Brings each column up to date from the finished ones before factoring it. If deficiency is not
// allowed, the result is the 1-based column of the first bad pivot, else the number of rejected
// columns; 0 means full success in both modes.
int SymmMatrix::CholeskyFactor(int keepTrailing, bool allowDeficient, double tol, const DblVector* ref) {
  const int n = order;
  const int factored = n - std::max(keepTrailing, 0);  // columns 0..factored-1 are factored
  int rejected = 0;
  for (int j = 0; j < n; ++j) {
    double* cj = column(*this, j);
    // The tolerance is relative to the diagonal before any updates, or to the caller's reference
    // values.
    const double r = ref ? (*ref)[j] : cj[0];
    // With order 5 and keepTrailing 2, columns 3 and 4 take updates from columns 0..2 only and are
    // not factored.
    const int updates = std::min(j, factored);
    for (int l = 0; l < updates; ++l) {
      const double c = elem(*this, j, l);
      if (c == 0.0) continue;
      const double* cl = data + packed_index(n, j, l);
      for (int i = 0; i < n - j; ++i) cj[i] -= c * cl[i];
    }
    if (j >= factored) continue;  // the kept trailing block receives the Schur complement
    const double d = cj[0];
    // A NaN pivot fails these comparisons too and is treated as deficient.
    if (d > 0.0 && d > tol * r) {
      const double ljj = std::sqrt(d);
      cj[0] = ljj;
      const double inv = 1.0 / ljj;
      for (int i = 1; i < n - j; ++i) cj[i] *= inv;
    } else {
      if (!allowDeficient) return j + 1;
      // A zeroed column adds nothing to later ones, so the factorisation goes on as if it were
      // absent.
      vdset(n - j, 0.0, cj, 1);
      ++rejected;
    }
  }
  return rejected;
}

// Takes the largest remaining diagonal as the next pivot. Returns 0, or j + 1 when no positive
// pivot is left after j columns.
int SymmMatrix::CholeskyPivoted(IntVector* interchanges, double* rcond) {
  const int n = order;
  const double norm = rcond ? symm_norm1(*this) : 0.0;
  int p = 0;
  double m = n > 0 ? column(*this, 0)[0] : 0.0;
  for (int i = 1; i < n; ++i)
    if (column(*this, i)[0] > m) {
      m = column(*this, i)[0];
      p = i;
    }
  int result = 0;
  for (int j = 0; j < n; ++j) {
    if (m <= 0.0) {
      // The unused steps become swaps with themselves, so the whole list can be replayed when the
      // interchanges are undone.
      if (interchanges)
        for (int i = j; i < n; ++i) (*interchanges)[i] = i;
      result = j + 1;
      break;
    }
    if (interchanges) (*interchanges)[j] = p;
    // The swap must precede update_below, which reads row j of the finished columns and needs the
    // row of the chosen pivot there.
    SwapRowCol(j, p);
    update_below(*this, j);
    double* cj = column(*this, j);
    const double ljj = std::sqrt(m);
    cj[0] = ljj;
    const double inv = 1.0 / ljj;
    double best = -DBL_MAX;
    int bestAt = j + 1;
    for (int i = 1; i < n - j; ++i) {
      cj[i] *= inv;
      double& d = column(*this, j + i)[0];
      // Keeps the remaining diagonals current, so the next pivot can be chosen before its column
      // is updated. With rows (4, 2) and (2, 3), the pivot 4 gives 2 and 1 and leaves 3 - 1 = 2.
      d -= cj[i] * cj[i];
      if (d > best) {
        best = d;
        bestAt = j + i;
      }
    }
    m = best;
    p = bestAt;
  }
  if (rcond) *rcond = result != 0 ? 0.0 : RCondChol(norm);
  return result;
}

// Factors the matrix plus a diagonal that makes every pivot positive. Increments are stored by
// pivot position, after the interchanges. Returns the last diagonal of the factor, or 0 for order
// 0.
double SymmMatrix::ModifiedCholesky(DblVector* increments, IntVector* interchanges) {
  const int n = order;
  if (n == 0) return 0.0;
  const double eps = 2.220446049250313e-16;
  double gamma = -1.0, xi = 0.0;
  int p = 0;
  for (int i = 0; i < n; ++i) {
    const double a = std::fabs(column(*this, i)[0]);
    if (a > gamma) {
      gamma = a;
      p = i;
    }
    for (int r = i + 1; r < n; ++r) xi = std::max(xi, std::fabs(elem(*this, r, i)));
  }
  // With a single element there is no off-diagonal bound; 0 keeps the bounds finite.
  const double nu = n > 1 ? std::sqrt(static_cast<double>(n) * n - 1.0) : 1.0;
  const double delta = eps * std::max(gamma + xi, 1.0);
  const double beta2 = std::max(gamma, std::max(xi / nu, eps));
  // In each case c plus the increment is the returned pivot. With bound 1, 3 stays 3, 0.5 becomes
  // 1 with increment 0.5, and -3 becomes 3 with increment 6.
  auto pivot_value = [&](double c, double bound, double* inc) {
    if (c > bound) {
      *inc = 0.0;
      return c;
    }
    if (c > -bound) {
      *inc = bound - c;
      return bound;
    }
    *inc = -2.0 * c;
    return -c;
  };
  double last = 0.0;
  for (int j = 0; j < n; ++j) {
    double inc = 0.0;
    // The last column has nothing below it to limit and no other candidate to swap with, so delta
    // alone is the bound.
    if (j == n - 1) {
      if (interchanges) (*interchanges)[j] = j;
      double* cj = column(*this, j);
      const double d = pivot_value(cj[0], delta, &inc);
      cj[0] = std::sqrt(d);
      last = cj[0];
      if (increments) (*increments)[j] = inc;
      break;
    }
    if (interchanges) (*interchanges)[j] = p;
    SwapRowCol(j, p);
    update_below(*this, j);
    double* cj = column(*this, j);
    double theta = 0.0;
    for (int i = 1; i < n - j; ++i) theta = std::max(theta, std::fabs(cj[i]));
    // Keeps the squares of the scaled column within beta2. For diagonal (1, 1) and off-diagonal 2,
    // beta2 is about 1.155 and the bound 4 / 1.155 = 3.464; the pivot 1 is raised to that, and the
    // element below becomes about 1.075, whose square is 1.155.
    const double bound = std::max(theta * theta / beta2, delta);
    const double d = pivot_value(cj[0], bound, &inc);
    if (increments) (*increments)[j] = inc;
    cj[0] = std::sqrt(d);
    cblas_dscal(n - j - 1, 1.0 / cj[0], cj + 1, 1);
    double best = -DBL_MAX;
    p = j + 1;
    for (int i = 1; i < n - j; ++i) {
      double& dd = column(*this, j + i)[0];
      dd -= cj[i] * cj[i];
      // Compares magnitudes, since a strongly negative diagonal is turned into a positive pivot.
      if (std::fabs(dd) > best) {
        best = std::fabs(dd);
        p = j + i;
      }
    }
  }
  return last;
}

// Replaces the factor by the lower half of the inverse of the factored matrix. A zero on the
// factor's diagonal makes it fail.
bool symm_chol_inverse(SymmMatrix& L) {
  if (L.order == 0) return true;
  SerialBlasScope serial(L.order <= kSerialBlasOrder);
  const lapack_int info = LAPACKE_dpptri_work(LAPACK_COL_MAJOR, 'L', L.order, L.data);
  if (info != 0) {
    matpack_error(kMatrixSingular);
    return false;
  }
  return true;
}

void SymmMatrix::LeadingCholInverse(int k) {
  const int n = order;
  k = std::clamp(k, 0, n);
  SymmMatrix lead(k, thread_temp_allocator());
  if (k > 0 && !lead.data) return;
  // Column starts depend on the order, so the leading block needs repacking: column 1 starts at 4
  // in order 4 but at 2 in order 2.
  for (int j = 0; j < k; ++j) std::copy_n(column(*this, j), k - j, column(lead, j));
  const bool ok = symm_chol_inverse(lead);
  // Clears everything outside the leading block; after a failed inversion the whole matrix is left
  // zero.
  vdset(static_cast<int>(Size()), 0.0, data, 1);
  if (!ok) return;
  for (int j = 0; j < k; ++j) std::copy_n(column(lead, j), k - j, column(*this, j));
}

void SymmMatrix::PivotedCholInverse(const IntVector* interchanges, int k) {
  LeadingCholInverse(k);
  if (!interchanges) return;
  // Swaps are undone last to first, the reverse of the order in which the factorisation made them.
  for (int j = order - 1; j >= 0; --j) SwapRowCol(j, (*interchanges)[j]);
}

void SymmMatrix::DiagScaling(const SymmMatrix& A, DblVector* scale, double* minDiag, double* maxDiag) {
  double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
  const int n = scale ? scale->count : 0;
  for (int i = 0; i < n; ++i) {
    // A diagonal of 4 gives scale 0.5; zero, infinite or NaN entries get 1. Without a scale vector
    // nothing is scanned, and the limits come out as infinity and 0.
    const double d = std::fabs(A.data[packed_index(A.order, i, i)]);
    (*scale)[i] = (d > 0.0 && d < std::numeric_limits<double>::infinity()) ? 1.0 / std::sqrt(d) : 1.0;
    if (d < lo) lo = d;
    if (d > hi) hi = d;
  }
  if (minDiag) *minDiag = lo;
  if (maxDiag) *maxDiag = hi;
}

void DblVector::CholSolve(const SymmMatrix& L, bool transposedPair) {
  if (count == 0) return;
  if (!transposedPair) {
    SerialBlasScope serial(L.order <= kSerialBlasOrder);
    // No stride is passed, so this branch expects adjacent elements.
    if (LAPACKE_dpptrs_work(LAPACK_COL_MAJOR, 'L', L.order, 1, L.data, data, count) != 0) matpack_error(kMatrixInternal);
    return;
  }
  // Solving with L' first and then L gives the solution for L'L instead of LL'.
  dsptrsv(true, L.order, L.data, data, stride);
  dsptrsv(false, L.order, L.data, data, stride);
}

void DblVector::CholSolveLeading(const SymmMatrix& L, int k) {
  if (k == L.order) {
    CholSolve(L, false);
    return;
  }
  const int n = L.order;
  auto l = [&](int i, int j) { return L.data[packed_index(n, i, j)]; };
  // Forward substitution with the leading k rows, then back substitution with their transpose. The
  // first k diagonals must be nonzero; elements from k on stay untouched.
  for (int i = 0; i < k; ++i) {
    double s = (*this)[i];
    for (int j = 0; j < i; ++j) s -= l(i, j) * (*this)[j];
    (*this)[i] = s / l(i, i);
  }
  for (int i = k - 1; i >= 0; --i) {
    double s = (*this)[i];
    for (int j = i + 1; j < k; ++j) s -= l(j, i) * (*this)[j];
    (*this)[i] = s / l(i, i);
  }
}

// On success the vector holds the solution and A its inverse; on failure the vector is filled with
// NA.
bool DblVector::SolveInvertSPD(SymmMatrix& A, DblVector* scale, double minRcond) {
  // Work on a copy so that a failure leaves the caller's matrix as it was.
  SymmMatrix F;
  A.Copy(F);
  auto fail = [this] {
    vdset(count, na_value(), data, stride);
    return false;
  };
  if (A.order > 0 && !F.data) return fail();
  if (scale) {
    double lo = 0.0, hi = 0.0;
    SymmMatrix::DiagScaling(F, scale, &lo, &hi);
    if (hi == std::numeric_limits<double>::infinity()) return fail();
    F.ScaleDiagPow(*scale, 1.0);
    // The scaled system needs a scaled right side, and the solution is scaled once more
    // afterwards. For A = 4 and b = 2 the scale is 0.5: the system becomes 1 * y = 1, x is 0.5 and
    // the inverse 0.5 * 1 * 0.5 = 0.25.
    vdmulpow(count, 1.0, scale->data, scale->stride, data, stride);
  } else if (F.HasNA()) {
    return fail();
  }
  double rc = 0.0;
  // The NA test is needed because a NaN estimate would pass the comparison with minRcond.
  if (F.Cholesky(&rc) != 0 || minRcond > rc || is_na(rc)) return fail();
  // Both solves must come before the inversion, which overwrites the factor.
  dsptrsv(false, F.order, F.data, data, stride);
  dsptrsv(true, F.order, F.data, data, stride);
  if (scale) vdmulpow(count, 1.0, scale->data, scale->stride, data, stride);
  if (!symm_chol_inverse(F)) return fail();
  if (scale) F.ScaleDiagPow(*scale, 1.0);
  std::copy_n(F.data, F.Size(), A.data);
  return true;
}

void DblMatrix::ColumnScaling(const DblMatrix& X, DblVector* scale, double* minNorm, double* maxNorm) {
  double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
  const int n = scale ? scale->count : 0;
  for (int i = 0; i < n; ++i) {
    // Scales by the reciprocal Euclidean length: a column (3, 4) has norm 5 and gets 0.2. The
    // norms reported are those before scaling.
    const double r = cblas_dnrm2(X.rows, X.data + static_cast<long>(i) * X.ld, 1);
    (*scale)[i] = (r > 0.0 && r < std::numeric_limits<double>::infinity()) ? 1.0 / r : 1.0;
    if (r < lo) lo = r;
    if (r > hi) hi = r;
  }
  if (minNorm) *minNorm = lo;
  if (maxNorm) *maxNorm = hi;
}
