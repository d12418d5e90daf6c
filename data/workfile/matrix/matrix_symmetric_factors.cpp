// Eigen-decompositions of a symmetric matrix object: the program's own Householder reduction and
// implicit-shift QL iteration (eigenvalues ascending), and, through LAPACK's packed DSPEV
// (eigenvalues descending), the pseudo-inverse and the square-root factor.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/matrix_eigen.h"
#include "data/workfile/matrix/matrix_object.h"

namespace {

// Sweeps allowed per eigenvalue, since the count restarts with each l.
constexpr int kMaxQlIterations = 30;

// Eigenvalues descending and eigenvectors as columns (n x n) of a packed copy of s.
bool library_eigen(const TriangularMatrix& s, std::vector<double>& values, std::vector<double>& vectors) {
  const int n = s.Order();
  // DSPEV destroys its input, so it gets a copy of the stored elements.
  std::vector<double> packed(s.begin(), s.end());
  std::vector<double> ascending(static_cast<size_t>(n)), z(static_cast<size_t>(n) * n);
  std::vector<double> work(static_cast<size_t>(3 * std::max(n, 1)));
  if (LAPACKE_dspev_work(LAPACK_COL_MAJOR, 'V', 'L', n, packed.data(), ascending.data(), z.data(), std::max(n, 1),
                         work.data()) != 0)
    return false;
  values.assign(ascending.rbegin(), ascending.rend());
  vectors.resize(z.size());
  // Columns are reversed along with the values: for n = 3, result column 0 is DSPEV's column 2,
  // the eigenvector of the largest eigenvalue.
  for (int j = 0; j < n; ++j)
    std::copy(z.begin() + static_cast<long>(n - 1 - j) * n, z.begin() + static_cast<long>(n - j) * n,
              vectors.begin() + static_cast<long>(j) * n);
  return true;
}

// Indices of the values in ascending order; a value moves up only past larger ones.
std::vector<int> ascending_order(const std::vector<double>& values) {
  std::vector<int> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  // Insertion sort on indices, so equal values keep their order. Values {3, 1, 2} give {1, 0, 2}
  // after the first pass and {1, 2, 0} at the end.
  for (size_t i = 1; i < order.size(); ++i) {
    const int current = order[i];
    size_t j = i;
    for (; j > 0 && values[static_cast<size_t>(order[j - 1])] > values[static_cast<size_t>(current)]; --j)
      order[j] = order[j - 1];
    order[j] = current;
  }
  return order;
}

// Eigenvalues (sorted ascending) and, with z, the eigenvectors reordered to match.
bool ql_eigen(const TriangularMatrix& s, std::vector<double>& values, Matrix* z) {
  std::vector<double> d, e;
  if (!s.Tridiagonalize(d, e, z)) return false;
  std::vector<double> raw = tridiagonal_ql(d, e, z);
  if (ErrorCode()) return false;
  const std::vector<int> order = ascending_order(raw);
  values.resize(raw.size());
  for (size_t i = 0; i < order.size(); ++i) values[i] = raw[static_cast<size_t>(order[i])];
  // Columns are gathered in a second matrix because permuting within z would overwrite columns
  // still to be read.
  if (z) {
    const int n = z->Rows();
    Matrix sorted(n, n, false);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) sorted.At(i, j) = z->At(i, order[static_cast<size_t>(j)]);
    std::copy(sorted.begin(), sorted.end(), z->begin());
  }
  return true;
}

}  // namespace

// Length of (a, b), computed by factoring out the larger magnitude so that squaring cannot
// overflow needlessly. For 3 and 4 it is 4 * sqrt(1 + 0.5625) = 5; two zeros are answered apart to
// avoid 0 / 0.
double pythag(double a, double b) {
  const double absa = std::fabs(a), absb = std::fabs(b);
  if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
  return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

// Reduces the matrix to tridiagonal form by reflections, from the last row upward. On success d
// holds the diagonal and e[i] the element coupling i - 1 and i, with e[0] zero. With z, the
// product of the reflections is left there for tridiagonal_ql to turn into eigenvectors; without
// it, a scratch matrix takes the work.
bool TriangularMatrix::Tridiagonalize(std::vector<double>& d, std::vector<double>& e, Matrix* z) const {
  const int n = Order();
  const bool accumulate = z != nullptr;
  Matrix scratch;
  Matrix& a = z ? *z : scratch;
  if (!a.Resize(n, n, 0.0, false)) return false;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) a.At(i, j) = At(i, j);
  d.assign(static_cast<size_t>(n), 0.0);
  e.assign(static_cast<size_t>(n), 0.0);
  for (int i = n - 1; i > 0; --i) {
    if (CheckBreak()) return false;
    const int l = i - 1;
    double h = 0.0, scale = 0.0;
    if (l > 0)
      for (int k = 0; k <= l; ++k) scale += std::fabs(a.At(i, k));
    // Nothing to eliminate in this row, so h stays 0, and the second pass takes a zero in d[i] to
    // mean that no reflection was made.
    if (l == 0 || scale == 0.0) {
      e[static_cast<size_t>(i)] = a.At(i, l);
    } else {
      // Scaling keeps the sum of squares in range. With 3 and 4 left of the diagonal, scale is 7,
      // h is 25/49, f is 4/7 and g is -5/7, so e[i] becomes -5.
      for (int k = 0; k <= l; ++k) {
        a.At(i, k) /= scale;
        h += a.At(i, k) * a.At(i, k);
      }
      double f = a.At(i, l);
      // g takes the sign opposite to f so that f - g below adds magnitudes instead of cancelling.
      double g = f > 0 ? -std::sqrt(h) : std::sqrt(h);
      e[static_cast<size_t>(i)] = scale * g;
      h -= f * g;
      a.At(i, l) = f - g;
      f = 0.0;
      for (int j = 0; j <= l; ++j) {
        // The reflection vector stays in row i and its copy divided by h goes to column i; the
        // second pass needs both.
        if (accumulate) a.At(j, i) = a.At(i, j) / h;
        g = 0.0;
        // Only the lower triangle is kept up to date, so elements right of the diagonal are read
        // from their mirrored places.
        for (int k = 0; k <= j; ++k) g += a.At(j, k) * a.At(i, k);
        for (int k = j + 1; k <= l; ++k) g += a.At(k, j) * a.At(i, k);
        // The unfinished front of e serves as workspace here; its entries receive their final
        // values as i falls.
        e[static_cast<size_t>(j)] = g / h;
        f += e[static_cast<size_t>(j)] * a.At(i, j);
      }
      const double hh = f / (h + h);
      for (int j = 0; j <= l; ++j) {
        f = a.At(i, j);
        e[static_cast<size_t>(j)] = g = e[static_cast<size_t>(j)] - hh * f;
        // Symmetric rank-two update of the lower triangle. It uses e[k] only for k <= j, which
        // this loop has already corrected.
        for (int k = 0; k <= j; ++k) a.At(j, k) -= (f * e[static_cast<size_t>(k)] + g * a.At(i, k));
      }
    }
    d[static_cast<size_t>(i)] = h;
  }
  if (n > 0) {
    if (accumulate) d[0] = 0.0;
    e[0] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    if (CheckBreak()) return false;
    // d[i] still holds h at this point, so the test must come before the diagonal element replaces
    // it.
    if (accumulate && d[static_cast<size_t>(i)] != 0.0) {
      for (int j = 0; j < i; ++j) {
        double g = 0.0;
        for (int k = 0; k < i; ++k) g += a.At(i, k) * a.At(k, j);
        for (int k = 0; k < i; ++k) a.At(k, j) -= g * a.At(k, i);
      }
    }
    d[static_cast<size_t>(i)] = a.At(i, i);
    if (accumulate) {
      // Row and column i become those of the identity, ready for the next, larger block to be
      // transformed.
      a.At(i, i) = 1.0;
      for (int j = 0; j < i; ++j) a.At(j, i) = a.At(i, j) = 0.0;
    }
  }
  return true;
}

// Returns the eigenvalues unsorted. When the sweep limit is hit, the partly reduced diagonal comes
// back with an error pending, so callers must check the error state before using it.
std::vector<double> tridiagonal_ql(const std::vector<double>& diagonal, const std::vector<double>& offDiagonal,
                                   Matrix* z) {
  const int n = static_cast<int>(diagonal.size());
  std::vector<double> d = diagonal, e(static_cast<size_t>(n), 0.0);
  // Shifted down one place so that e[i] couples i and i + 1; the last entry stays zero.
  for (int i = 1; i < n; ++i) e[static_cast<size_t>(i - 1)] = offDiagonal[static_cast<size_t>(i)];
  for (int l = 0; l < n; ++l) {
    if (CheckBreak()) return d;
    int iterations = 0, m = l;
    do {
      // Finds the first off-diagonal element too small to change the sum of its neighbours in
      // double precision, such as 1e-17 beside 1. The block l to m can then be treated alone.
      for (m = l; m < n - 1; ++m) {
        const double dd = std::fabs(d[static_cast<size_t>(m)]) + std::fabs(d[static_cast<size_t>(m + 1)]);
        if (std::fabs(e[static_cast<size_t>(m)]) + dd == dd) break;
      }
      if (m == l) break;
      if (iterations++ == kMaxQlIterations) {
        SetErrorText(kErrMaxIterations, "", " - Maximum iterations of QL algorithm exceeded");
        return d;
      }
      // e[l] is not zero here, as the search would have stopped at l. For a block with diagonal 1,
      // 3 and off-diagonal 1, g is 1 and r is 1.414, so the shift is 1 - 1 / 2.414 = 0.586,
      // already an eigenvalue of that block.
      double g = (d[static_cast<size_t>(l + 1)] - d[static_cast<size_t>(l)]) / (2.0 * e[static_cast<size_t>(l)]);
      double r = pythag(g, 1.0);
      g = d[static_cast<size_t>(m)] - d[static_cast<size_t>(l)] + e[static_cast<size_t>(l)] / (g + (g > 0 ? r : -r));
      double s = 1.0, c = 1.0, p = 0.0;
      int i = m - 1;
      for (; i >= l; --i) {
        const double f = s * e[static_cast<size_t>(i)], b = c * e[static_cast<size_t>(i)];
        e[static_cast<size_t>(i + 1)] = r = pythag(f, g);
        // The block has split early: the pending correction is taken off and the sweep abandoned.
        if (r == 0.0) {
          d[static_cast<size_t>(i + 1)] -= p;
          e[static_cast<size_t>(m)] = 0.0;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[static_cast<size_t>(i + 1)] - p;
        r = (d[static_cast<size_t>(i)] - g) * s + 2.0 * c * b;
        d[static_cast<size_t>(i + 1)] = g + (p = s * r);
        g = c * r - b;
        // The same rotation is applied to columns i and i + 1, keeping the vectors in step with
        // the diagonal.
        if (z)
          for (int k = 0; k < z->Rows(); ++k) {
            const double t = z->At(k, i + 1);
            z->At(k, i + 1) = s * z->At(k, i) + c * t;
            z->At(k, i) = c * z->At(k, i) - s * t;
          }
      }
      // i >= l tells an abandoned sweep from one that finished with r at zero. Since m differs
      // from l, continue leads to a new search.
      if (r == 0.0 && i >= l) continue;
      d[static_cast<size_t>(l)] -= p;
      e[static_cast<size_t>(l)] = g;
      e[static_cast<size_t>(m)] = 0.0;
      if (CheckBreak()) return d;
    } while (m != l);
  }
  return d;
}

// The caller owns the result, which is null on failure.
Vector* TriangularMatrix::Eigenvalues() const {
  std::vector<double> values;
  if (!ql_eigen(*this, values, nullptr)) return nullptr;
  auto* out = new Vector(static_cast<int>(values.size()), true, false);
  std::copy(values.begin(), values.end(), out->begin());
  return out;
}

// Columns follow the ascending order of Eigenvalues, so the last belongs to the largest; the
// caller owns the matrix.
Matrix* TriangularMatrix::Eigenvectors() const {
  std::vector<double> values;
  auto vectors = std::make_unique<Matrix>(Order(), Order(), false);
  if (!ql_eigen(*this, values, vectors.get())) return nullptr;
  return vectors.release();
}

bool TriangularMatrix::SymPseudoInverse(TriangularMatrix& out, double tol, bool naCheck) const {
  const int n = Order();
  if (out.Order() != n && !out.SetRows(n, 0.0, false)) return false;
  // Filled first so that a matrix with NA yields an all-NA result and still counts as success when
  // naCheck is set.
  out.FillNA();
  if (naCheck && HasNA()) return true;
  std::vector<double> values, vectors;
  if (!library_eigen(*this, values, vectors)) {
    SetError(kErrMaxIterations);
    return false;
  }
  out.Fill(0.0);
  const double cut = n * values[0] * tol;
  for (int k = 0; k < n; ++k) {
    const double lambda = values[static_cast<size_t>(k)];
    // The separate zero test prevents a division by zero when tol, and with it the cut-off, is 0.
    if (lambda == 0 || std::fabs(lambda) < cut) continue;
    const double* v = vectors.data() + static_cast<size_t>(k) * n;
    for (int c = 0; c < n; ++c)
      for (int r = c; r < n; ++r) out.At(r, c) += v[r] * v[c] / lambda;
  }
  out.MarkModified();
  return true;
}

// Returns the number of columns kept, or 0 on failure. Column i is eigenvector i times the root of
// its eigenvalue, or divided by it for the inverse: an eigenvalue of 4 scales by 2 or by 0.5. With
// every column kept, out times its transpose gives the matrix or its inverse.
int TriangularMatrix::EigenSquareRootFactor(Matrix& out, bool inverse, double tol) const {
  const int n = Order();
  std::vector<double> values, vectors;
  if (!library_eigen(*this, values, vectors)) {
    SetErrorText(kErrMaxIterations, "", " (Eigenvalue Decomposition)");
    return 0;
  }
  const double threshold = n * values[0] * tol;
  if (!out.Resize(n, n, 0.0, false)) return 0;
  out.Fill(0.0);
  int kept = 0;
  for (int i = n - 1; i >= 0; --i) {
    const double lambda = values[static_cast<size_t>(i)];
    // A dropped eigenvalue leaves its column zero; the others are not moved together.
    if (IsNA(lambda) || lambda < threshold) continue;
    const double scale = inverse ? 1.0 / std::sqrt(lambda) : std::sqrt(lambda);
    for (int r = 0; r < n; ++r) out.At(r, i) = vectors[r + static_cast<size_t>(i) * n] * scale;
    ++kept;
  }
  out.MarkModified();
  return kept;
}

bool Matrix::EigenDecompose(Matrix& values, Matrix& vectors) const {
  std::unique_ptr<TriangularMatrix> s(ToSymmetric(nullptr, true));
  if (!s || ErrorCode()) return false;
  std::vector<double> ascending;
  const int n = s->Order();
  // values is resized only after the decomposition succeeds, so a failure there leaves it
  // untouched, while vectors may already be overwritten.
  if (!vectors.Resize(n, n, 0.0, false) || !ql_eigen(*s, ascending, &vectors)) return false;
  if (!values.Resize(1, n, 0.0, false)) return false;
  std::copy(ascending.begin(), ascending.end(), values.begin());
  return true;
}
