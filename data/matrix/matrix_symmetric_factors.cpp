// Factorisations of a symmetric matrix object: the Cholesky factor and the eigen-decomposition
// (LAPACK's DSYEV on the full square form).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/base/error_state.h"
#include "core/matrix/blas.h"
#include "data/matrix/matrix_linear_algebra.h"
#include "data/matrix/matrix_object.h"

namespace {

constexpr int32_t kErrNearSingular = 15;
// A pivot that falls below this share of its diagonal element counts as zero.
constexpr double kCholeskyTolerance = 1e-11;

// Eigenvalues ascending into values; with vectors, the eigenvectors as its columns (n x n).
bool symmetric_eigen(const TriangularMatrix& s, std::vector<double>& values, Matrix* vectors) {
  const int n = s.Order();
  std::unique_ptr<Matrix> a = full_matrix(s);
  values.assign(static_cast<size_t>(n), 0.0);
  double query = 0;
  const char job = vectors ? 'V' : 'N';
  LAPACKE_dsyev_work(LAPACK_COL_MAJOR, job, 'L', n, a->Payload(), std::max(n, 1), values.data(), &query, -1);
  std::vector<double> work(static_cast<size_t>(std::max(query, 1.0)));
  const lapack_int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, job, 'L', n, a->Payload(), std::max(n, 1),
                                             values.data(), work.data(), static_cast<lapack_int>(work.size()));
  if (info != 0) {
    SetError(kErrNearSingular);
    return false;
  }
  if (vectors) std::copy(a->begin(), a->end(), vectors->begin());
  return true;
}

}  // namespace

Matrix* TriangularMatrix::CholeskyFactor() const {
  const int n = Order();
  auto l = std::make_unique<Matrix>(n, n, true);
  for (int c = 0; c < n; ++c) {
    double d = At(c, c);
    for (int k = 0; k < c; ++k) d -= l->At(c, k) * l->At(c, k);
    if (IsNA(d) || d <= 0 || d <= kCholeskyTolerance * At(c, c)) {
      SetError(kErrNearSingular);
      return nullptr;
    }
    const double pivot = std::sqrt(d);
    l->At(c, c) = pivot;
    for (int r = c + 1; r < n; ++r) {
      double v = At(r, c);
      for (int k = 0; k < c; ++k) v -= l->At(r, k) * l->At(c, k);
      l->At(r, c) = v / pivot;
    }
  }
  return l.release();
}

Vector* TriangularMatrix::Eigenvalues() const {
  std::vector<double> values;
  if (!symmetric_eigen(*this, values, nullptr)) return nullptr;
  auto* out = new Vector(static_cast<int>(values.size()), true, false);
  std::copy(values.begin(), values.end(), out->begin());
  return out;
}

Matrix* TriangularMatrix::Eigenvectors() const {
  std::vector<double> values;
  auto vectors = std::make_unique<Matrix>(Order(), Order(), false);
  if (!symmetric_eigen(*this, values, vectors.get())) return nullptr;
  return vectors.release();
}
