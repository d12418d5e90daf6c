/*
 * Solves through LAPACK's dgelss on a private copy of b, so b survives while a is destroyed; x is
 * written only as the last step.
 */
#include "core/matrix/least_squares.h"

#include <algorithm>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"

void SolveLeastSquares(DblMatrix& a, const DblVector& b, DblVector& x) {
  if (ErrorCode()) return;
  const int m = a.rows, n = a.cols;
  if (m < 1 || n < 1 || b.count != m || x.count != n) {
    SetError(kErrSizeMismatch);
    return;
  }
  // rhs carries b in and the solution out, so it needs the longer of both lengths: 3 for a 2-by-3
  // system.
  const int ldb = std::max(m, n);
  const int mn = std::min(m, n);
  std::vector<double> rhs(static_cast<size_t>(ldb), 0.0);
  for (int i = 0; i < m; ++i) rhs[static_cast<size_t>(i)] = b[i];
  std::vector<double> singular(static_cast<size_t>(mn));
  const int lwork = 3 * mn + std::max(2 * mn, std::max(m, n));
  std::vector<double> work(static_cast<size_t>(lwork));
  lapack_int rank = 0;
  // The negative rcond selects machine precision as the rank cutoff.
  const lapack_int info = LAPACKE_dgelss_work(LAPACK_COL_MAJOR, m, n, 1, a.data, a.ld, rhs.data(), ldb,
                                              singular.data(), -1.0, &rank, work.data(), lwork);
  if (info > 0) {
    SetError(kErrMaxIterations);
    return;
  }
  for (int i = 0; i < n; ++i) x[i] = rhs[static_cast<size_t>(i)];
}
