// Views and products of dense matrices and vectors used across the estimators.
#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/common/random/random_generators.h"
#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

void DblMatrix::HeadRows(DblMatrix& out, int k) const {
  DblMatrix v(*this);
  // A negative k leaves off rows at the end: with 10 rows, k = -3 gives the first 7.
  v.rows = k >= 0 ? k : rows + k;
  MATRIX_CHECK_INDEX(v.rows, rows + 1);
  out = v;
}

void DblMatrix::TailRows(DblMatrix& out, int k) const {
  // k is the first row taken, not a row count; with 10 rows, k = -3 starts at row 7 and gives 3
  // rows.
  const int start = k >= 0 ? k : rows + k;
  MATRIX_CHECK_INDEX(start, rows + 1);
  DblMatrix v(*this);
  v.data = data ? data + start : nullptr;
  v.rows = rows - start;
  out = v;
}

DblVector DblMatrix::Diag(int k) const {
  DblVector v;
  v.holder = holder;
  // k > 0 picks a diagonal above the main one, k < 0 one below; a 3-by-4 matrix with k = 1 gives
  // min(3, 3) = 3 elements. A diagonal outside the matrix gives an empty vector.
  const int n = k >= 0 ? std::min(rows, cols - k) : std::min(cols, rows + k);
  v.count = std::max(n, 0);
  v.stride = ld + 1;
  v.data = data ? (k >= 0 ? data + static_cast<long>(k) * ld : data - k) : nullptr;
  return v;
}

// The destination must not share storage with X or Y: a zero beta clears it before they are read.
void DblMatrix::GemmNT(const DblMatrix& X, const DblMatrix& Y, double alpha, double beta) {
  if (rows == 0 || cols == 0) return;
  if (beta == 0.0) dmset(rows, cols, 0.0, data, ld);  // an old NA must not survive a zero beta
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, rows, cols, X.cols, alpha, X.data, X.ld, Y.data, Y.ld, beta,
              data, ld);
}

void DblMatrix::GemmTN(const DblMatrix& A, const DblMatrix& B, double alpha, double beta) {
  if (rows == 0 || cols == 0) return;
  if (beta == 0.0) dmset(rows, cols, 0.0, data, ld);
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, rows, cols, A.rows, alpha, A.data, A.ld, B.data, B.ld, beta,
              data, ld);
}

void DblVector::Gemv(const DblMatrix& A, const DblVector& x, double alpha, double beta) {
  if (count == 0) return;
  if (beta == 0.0) vdset(count, 0.0, data, stride);
  cblas_dgemv(CblasColMajor, CblasNoTrans, A.rows, A.cols, alpha, A.data, A.ld, x.data, x.stride, beta, data, stride);
}

// count must equal A.cols here, against A.rows in Gemv, since BLAS takes the output length from A.
void DblVector::GemvT(const DblMatrix& A, const DblVector& x, double alpha, double beta) {
  if (count == 0) return;
  if (beta == 0.0) vdset(count, 0.0, data, stride);
  cblas_dgemv(CblasColMajor, CblasTrans, A.rows, A.cols, alpha, A.data, A.ld, x.data, x.stride, beta, data, stride);
}

void DblVector::ColumnQuantiles(const GroupMatrix& g, double p, int definition) {
  for (int i = 0; i < g.cols; ++i) (*this)[i] = VecQuantile(DblVector(g.colPtrs[i], g.rows), p, definition, false);
}

DblVector& MatVecMul(DblVector& out, const DblMatrix& A, const DblVector& x) {
  // A separate result lets out be x itself.
  DblVector fresh(A.rows);
  fresh.Gemv(A, x, 1.0, 0.0);
  out = fresh;
  return out;
}

SymmMatrix& MakeSandwichT(SymmMatrix& out, const SymmMatrix& S, const DblMatrix& B) {
  // T = B S (rows of B times S), then out(i, j) = T(i, :) . B(j, :).
  DblMatrix T;
  B.Copy(T);
  T.MultRightSymm(S, 1.0);
  SymmMatrix fresh(B.rows);
  // Only the lower triangle is computed; the dot products step along rows by using ld as the
  // stride.
  for (int j = 0; j < B.rows && fresh.data; ++j)
    for (int i = j; i < B.rows; ++i) fresh(i, j) = cblas_ddot(B.cols, T.data + i, T.ld, B.data + j, B.ld);
  out = fresh;
  return out;
}

SymmMatrix& SymmKronProduct(SymmMatrix& out, const SymmMatrix& A, const SymmMatrix& B) {
  const int a = A.order, b = B.order;
  SymmMatrix fresh(a * b);
  // Index i splits into block i / b and place i % b: with b = 3, i = 7 takes row 2 of A and row 1
  // of B.
  for (int j = 0; j < a * b && fresh.data; ++j)
    for (int i = j; i < a * b; ++i) fresh(i, j) = A(i / b, j / b) * B(i % b, j % b);
  out = fresh;
  return out;
}

// perm must be a true permutation, or a cycle may never return to its start. With perm {2, 0, 1},
// values a, b, c become c, a, b.
void PermuteInPlace(int n, double* data, int stride, const int* perm) {
  std::vector<char> done(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    if (done[j]) continue;
    const double first = data[static_cast<long>(j) * stride];
    int b = j;
    while (true) {
      done[b] = 1;
      const int d = perm[b];
      if (d == j) {
        data[static_cast<long>(b) * stride] = first;
        break;
      }
      data[static_cast<long>(b) * stride] = data[static_cast<long>(d) * stride];
      b = d;
    }
  }
}

void shuffle_ints(int n, int* index, int stride, RndGen& rng) {
  for (int k = n; k >= 1; --k) {
    // Uniform must stay below 1 so that j < k; 0.7 with k = 5 swaps positions 3 and 4. k = 1 also
    // takes a draw, so n numbers are consumed.
    const int j = static_cast<int>(std::floor(rng.Uniform() * k));
    std::swap(index[static_cast<long>(j) * stride], index[static_cast<long>(k - 1) * stride]);
  }
}
