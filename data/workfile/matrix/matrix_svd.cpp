// Singular value decompositions of a general matrix object through LAPACK's DGESVD, and the
// rank and pseudo-inverse built on them. The library returns V'; the operations hand back V, the
// factor users multiply by.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/na_compare.h"

namespace {

// The general pseudo-inverse's cut-off factor, in decimal as the estimators have always used it.
constexpr double kPinvEpsilon = 2.22e-16;

// DGESVD of a (m x n, overwritten) with equal jobs for U and V'; s, u and vt must already hold
// their k, m x ucols and vtrows x n elements. False with error 122 when it fails to converge.
bool run_dgesvd(char job, int m, int n, double* a, double* s, double* u, double* vt, int vtrows) {
  double query = 0;
  LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, job, job, m, n, a, std::max(m, 1), s, u, std::max(m, 1), vt,
                      std::max(vtrows, 1), &query, -1);
  std::vector<double> work(static_cast<size_t>(std::max(query, 1.0)));
  if (LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, job, job, m, n, a, std::max(m, 1), s, u, std::max(m, 1), vt,
                          std::max(vtrows, 1), work.data(), static_cast<lapack_int>(work.size())) != 0) {
    SetError(kErrMaxIterations);
    return false;
  }
  return true;
}

// v (cols x rows of the transpose) from vt, both column-major.
void transpose_into(Matrix& v, const std::vector<double>& vt, int vtrows, int n) {
  for (int j = 0; j < vtrows; ++j)
    for (int i = 0; i < n; ++i) v.At(i, j) = vt[j + static_cast<size_t>(i) * vtrows];
}

}  // namespace

bool Matrix::SvdEconomy(Matrix& u, Matrix& s, Matrix& v) {
  const int m = Rows(), n = Cols(), k = std::min(m, n);
  if (!u.Resize(k, m, 0.0, false) || !s.Resize(1, k, 0.0, false) || !v.Resize(k, n, 0.0, false)) return false;
  std::vector<double> vt(static_cast<size_t>(k) * n, 0.0);
  if (!run_dgesvd('S', m, n, Payload(), s.Payload(), u.Payload(), vt.data(), k)) return false;
  transpose_into(v, vt, k, n);
  return true;
}

bool Matrix::SvdFull(Matrix& u, Matrix& s, Matrix& v) {
  const int m = Rows(), n = Cols(), k = std::min(m, n);
  if (!u.Resize(m, m, 0.0, false) || !s.Resize(n, m, 0.0, false) || !v.Resize(n, n, 0.0, false)) return false;
  std::vector<double> values(static_cast<size_t>(k), 0.0), vt(static_cast<size_t>(n) * n, 0.0);
  if (!run_dgesvd('A', m, n, Payload(), values.data(), u.Payload(), vt.data(), n)) return false;
  for (int i = 0; i < k; ++i) s.At(i, i) = values[static_cast<size_t>(i)];
  transpose_into(v, vt, n, n);
  return true;
}

bool Matrix::SvdInPlace(Matrix& s, Matrix& v) {
  const int m = Rows(), n = Cols();
  if (m < n) {
    SetErrorText(kErrSizeMismatch, "", "- number of columns cannot exceed number of rows");
    return false;
  }
  if (!s.Resize(1, n, 0.0, false) || !v.Resize(n, n, 0.0, false)) return false;
  std::vector<double> vt(static_cast<size_t>(n) * n, 0.0);
  // DGESVD's job "O" writes the first n columns of U over A itself.
  double unused = 0;
  double query = 0;
  LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'O', 'S', m, n, Payload(), std::max(m, 1), s.Payload(), &unused, 1, vt.data(),
                      std::max(n, 1), &query, -1);
  std::vector<double> work(static_cast<size_t>(std::max(query, 1.0)));
  if (LAPACKE_dgesvd_work(LAPACK_COL_MAJOR, 'O', 'S', m, n, Payload(), std::max(m, 1), s.Payload(), &unused, 1,
                          vt.data(), std::max(n, 1), work.data(), static_cast<lapack_int>(work.size())) != 0) {
    SetError(kErrMaxIterations);
    return false;
  }
  transpose_into(v, vt, n, n);
  return true;
}

bool Matrix::SingularValues(Matrix& s) const {
  const int n = Cols();
  if (!s.Resize(1, n, 0.0, false)) return false;
  s.Fill(0.0);
  const std::vector<double> values = singular_values(*this);
  if (ErrorCode()) return false;
  std::copy(values.begin(), values.end(), s.begin());
  return true;
}

int Matrix::Rank(double tol) const {
  Matrix s;
  if (!SingularValues(s)) return 0;
  if (is_lt(tol, 0.0)) tol = 1e-12 * *std::max_element(s.begin(), s.end());
  return static_cast<int>(std::count_if(s.begin(), s.end(), [tol](double x) { return is_gt(std::fabs(x), tol); }));
}

int TriangularMatrix::Rank(double tol) const {
  if (ErrorCode()) return 0;
  return full_matrix(*this)->Rank(tol);
}

int Vector::Rank(double) const {
  if (Length() > 0) return 1;
  SetError(kErrInvalidMatrix);
  return 0;
}

bool Matrix::PseudoInverse(Matrix& out, double tol, bool useDefault) const {
  Matrix copy(Cols(), Rows(), false);
  std::copy(begin(), end(), copy.begin());
  return copy.PseudoInverseInto(out, tol, useDefault);
}

bool Matrix::PseudoInverseInto(Matrix& out, double tol, bool useDefault) {
  const int m = Rows(), n = Cols();
  Matrix s, v;
  if (!SvdInPlace(s, v)) return false;
  double cut = tol;
  if (useDefault) {
    cut = std::max(m, n) * kPinvEpsilon * *std::max_element(s.begin(), s.end());
  } else if (is_lt(tol, 0.0)) {
    SetError(kErrNonNegative);
    return false;
  }
  if (!out.Resize(m, n, 0.0, false)) return false;
  // out = V diag(1/s) U' over the singular values above the cut-off; this holds U now.
  out.Fill(0.0);
  for (int l = 0; l < n; ++l) {
    const double sl = s.Payload()[l];
    if (!(cut < sl)) continue;
    for (int j = 0; j < m; ++j) {
      const double ujl = At(j, l) / sl;
      for (int i = 0; i < n; ++i) out.At(i, j) += v.At(i, l) * ujl;
    }
  }
  out.MarkModified();
  return true;
}

double default_pinv_tolerance() { return 2.220446049250313e-16; }
