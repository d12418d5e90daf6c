// LU and QR factorisations of a general matrix object and the roots of a real polynomial, all
// through LAPACK on the object's own column-major storage.
#include <algorithm>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

// LAPACK's workspace query, then the call itself with a workspace of the size asked for.
template <typename Call>
lapack_int with_workspace(Call call) {
  double query = 0;
  call(&query, -1);
  std::vector<double> work(static_cast<size_t>(std::max(query, 1.0)));
  return call(work.data(), static_cast<lapack_int>(work.size()));
}

}  // namespace

bool Matrix::LuFactor(Matrix& p, Matrix& l, Matrix& u) {
  const int m = Rows(), n = Cols(), k = std::min(m, n);
  if (!p.Resize(m, m, 0.0, false) || !l.Resize(k, m, 0.0, false) || !u.Resize(n, k, 0.0, false)) return false;
  std::vector<lapack_int> pivots(static_cast<size_t>(std::max(k, 1)));
  // A positive info only reports an exact zero on U's diagonal: the factors stand.
  LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, Payload(), std::max(m, 1), pivots.data());
  // P is the identity with the interchanges DGETRF made applied to its columns: A = P L U.
  std::vector<int> order(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) order[static_cast<size_t>(i)] = i;
  for (int i = 0; i < k; ++i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(pivots[static_cast<size_t>(i)] - 1)]);
  for (int j = 0; j < m; ++j) p.At(order[static_cast<size_t>(j)], j) = 1.0;
  for (int j = 0; j < k; ++j) {
    l.At(j, j) = 1.0;
    for (int i = j + 1; i < m; ++i) l.At(i, j) = At(i, j);
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= std::min(j, k - 1); ++i) u.At(i, j) = At(i, j);
  return true;
}

bool Matrix::QrFactor(Matrix& q, Matrix* r, Matrix* p) {
  const int m = Rows(), n = Cols();
  if (m < n) {
    SetErrorText(kErrSizeError, "", "Number of rows is less than number of columns");
    return false;
  }
  if (!q.Resize(n, m, 0.0, false) || (r && !r->Resize(n, n, 0.0, false)) || (p && !p->Resize(n, n, 0.0, false)))
    return false;
  std::vector<double> tau(static_cast<size_t>(std::max(n, 1)));
  std::vector<lapack_int> jpvt(static_cast<size_t>(std::max(n, 1)), 0);
  double* a = Payload();
  with_workspace([&](double* work, lapack_int size) {
    return p ? LAPACKE_dgeqp3_work(LAPACK_COL_MAJOR, m, n, a, std::max(m, 1), jpvt.data(), tau.data(), work, size)
             : LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, m, n, a, std::max(m, 1), tau.data(), work, size);
  });
  if (r)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i) r->At(i, j) = At(i, j);
  // Column j of P is the unit vector of the original column that moved to place j.
  if (p)
    for (int j = 0; j < n; ++j) p->At(jpvt[static_cast<size_t>(j)] - 1, j) = 1.0;
  with_workspace([&](double* work, lapack_int size) {
    return LAPACKE_dorgqr_work(LAPACK_COL_MAJOR, m, n, n, a, std::max(m, 1), tau.data(), work, size);
  });
  std::copy(begin(), begin() + static_cast<size_t>(m) * n, q.begin());
  return true;
}

bool real_polynomial_roots(const std::vector<double>& c, std::vector<double>& re, std::vector<double>& im) {
  const int n = static_cast<int>(c.size()) - 1;
  re.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
  im.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
  if (n == 1) {
    re[0] = -c[1] / c[0];
    return true;
  }
  // Companion: first row -c(i+1)/c(0), ones on the first subdiagonal.
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j) a[static_cast<size_t>(j) * n] = -c[static_cast<size_t>(j + 1)] / c[0];
  for (int i = 1; i < n; ++i) a[i + static_cast<size_t>(i - 1) * n] = 1.0;
  double unused = 0;
  const lapack_int info = with_workspace([&](double* work, lapack_int size) {
    return LAPACKE_dgeev_work(LAPACK_COL_MAJOR, 'N', 'N', n, a.data(), n, re.data(), im.data(), &unused, 1, &unused, 1,
                              work, size);
  });
  if (info != 0) {
    SetError(kErrMaxIterations);
    return false;
  }
  return true;
}
