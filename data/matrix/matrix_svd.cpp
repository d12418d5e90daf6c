// Singular value decompositions of a general matrix object through LAPACK's DGESVD. The
// library returns V'; the operations hand back V, the factor users multiply by.
#include <algorithm>
#include <vector>

#include "core/base/error_state.h"
#include "core/matrix/blas.h"
#include "data/matrix/matrix_object.h"

namespace {

constexpr int32_t kErrMaxIterations = 122;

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
