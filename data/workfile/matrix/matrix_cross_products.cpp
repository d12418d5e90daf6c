// Cross products and quadratic forms of matrix objects into packed symmetric results.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "data/workfile/matrix/matrix_cross_products.h"

namespace {

// The target of order n, or a new one when none is given; null (error 125) for a target of
// another order.
TriangularMatrix* cross_product_target(TriangularMatrix* target, int n) {
  if (!target) return new TriangularMatrix(n);
  if (target->Order() != n) {
    SetError(kErrMatrixSize);
    return nullptr;
  }
  return target;
}

}  // namespace

TriangularMatrix* Matrix::CrossProduct(TriangularMatrix* target) const {
  const int k = Cols(), m = Rows();
  TriangularMatrix* out = cross_product_target(target, k);
  if (!out) return nullptr;
  // Packed column i (rows i..k-1) is X(:, i..k-1)' X(:, i): one matrix-vector product each.
  const double* x = Payload();
  for (int i = 0; i < k && !CheckBreak(); ++i) {
    const double* column = x + static_cast<int64_t>(i) * m;
    cblas_dgemv(CblasColMajor, CblasTrans, m, k - i, 1.0, column, std::max(m, 1), column, 1, 0.0, &out->At(i, i), 1);
  }
  // A break leaves no result; a target of the caller's stays the caller's.
  if (ErrorCode()) {
    if (out != target) delete out;
    return nullptr;
  }
  return out;
}

TriangularMatrix* TriangularMatrix::CrossProduct(TriangularMatrix* target) const {
  const int n = Order();
  if (target && target->Order() != n && !target->SetRows(n, 0.0, false)) return nullptr;
  TriangularMatrix* out = target ? target : new TriangularMatrix(n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double sum = 0;
      for (int k = 0; k < n; ++k) sum += At(j, k) * At(k, i);
      out->At(j, i) = sum;
    }
  return out;
}

double quad_form_sym(const TriangularMatrix& w, const BaseMatrix& x) {
  const int n = w.Order();
  if (x.Length() != n) {
    SetError(kErrSizesDoNotMatch);
    return dNA;
  }
  const double* v = x.begin();
  double diagonal = 0, offDiagonal = 0;
  for (int j = 0; j < n; ++j) {
    diagonal += v[j] * v[j] * w.At(j, j);
    for (int i = j + 1; i < n; ++i) offDiagonal += v[i] * v[j] * w.At(i, j);
  }
  return diagonal + 2.0 * offDiagonal;
}

bool quadratic_form(const TriangularMatrix& w, const BaseMatrix& x, TriangularMatrix& out) {
  const int n = w.Order(), k = x.Cols();
  if (x.Rows() != n || out.Order() != k) {
    SetErrorText(kErrSizesDoNotMatch, vstring(), vstring("in quadratic form"));
    return false;
  }
  std::vector<double> work(static_cast<size_t>(n));
  for (int b = 0; b < k; ++b) {
    // work = W X(:, b); then column b of X'WX from row b down.
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (int j = 0; j < n; ++j) sum += w.At(i, j) * x.Value(b, j);
      work[static_cast<size_t>(i)] = sum;
    }
    for (int a = b; a < k; ++a) {
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += x.Value(a, i) * work[static_cast<size_t>(i)];
      out.At(a, b) = sum;
    }
  }
  out.MarkModified();
  return true;
}

bool Matrix::QuadraticForm(const BaseMatrix& x, Matrix& out, bool transposed) const {
  const int m = transposed ? x.Rows() : x.Cols();
  const int inner = transposed ? x.Cols() : x.Rows();
  if (out.Rows() != m || out.Cols() != m) {
    SetErrorText(kErrSizesDoNotMatch, vstring(), vstring("in quadratic form"));
    return false;
  }
  if (Rows() != Cols()) {
    SetErrorText(kErrNotSquareForm, vstring(), vstring("in quadratic form"));
    return false;
  }
  if (Cols() != inner) {
    SetErrorText(kErrSizesDoNotMatch, vstring(), vstring("in quadratic form"));
    return false;
  }
  // X(l, i) of the form's operand: a column of X, or a row with transposed.
  auto operand = [&](int l, int i) { return transposed ? x.Value(l, i) : x.Value(i, l); };
  std::vector<double> work(static_cast<size_t>(Rows()));
  for (int i = 0; i < m; ++i) {
    for (int r = 0; r < Rows(); ++r) {
      double sum = 0;
      for (int l = 0; l < inner; ++l) sum += At(r, l) * operand(l, i);
      work[static_cast<size_t>(r)] = sum;
    }
    for (int j = 0; j < m; ++j) {
      double sum = 0;
      for (int l = 0; l < inner; ++l) sum += operand(l, j) * work[static_cast<size_t>(l)];
      out.At(j, i) = sum;
    }
  }
  out.MarkModified();
  return true;
}

// X is symmetric, so X W X is the form X'WX.
bool TriangularMatrix::QuadraticFormSym(const TriangularMatrix& x, TriangularMatrix& out) const {
  return quadratic_form(*this, x, out);
}
