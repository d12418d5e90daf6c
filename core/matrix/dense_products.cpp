// In-place products and right-hand triangular solves of dense matrices.
#include <algorithm>

#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

namespace {
// Holds only for i >= j: the packed array keeps just the lower triangle, so swapped indices would
// read some other entry. With order 3, (2, 1) lies at 1*3 - 0 + 1 = 4.
inline double lower(const SymmMatrix& L, int i, int j) { return L.data[packed_index(L.order, i, j)]; }
// Rows per block so that a block of n columns stays within 32000 doubles, but at least one row: m
// = 1000 and n = 100 give 320.
int row_block(int m, int n) { return std::max(1, std::min(m, 32000 / std::max(n, 1))); }

// Replaces each row x of M by product(x, row, stride): x is a work copy, so the product writes
// straight into the row, which is cleared first.
template <class Product>
void transform_rows(DblMatrix& M, Product product) {
  const int n = M.cols;
  TempBlock mem(sizeof(double) * static_cast<size_t>(n));
  double* copy = mem.as<double>();
  // Without the work copy M is left unchanged.
  if (!copy) return;
  for (int i = 0; i < M.rows; ++i) {
    cblas_dcopy(n, M.data + i, M.ld, copy, 1);
    vdset(n, 0.0, M.data + i, M.ld);
    product(copy, M.data + i, M.ld);
  }
}

// The same for each column: product(x, column).
template <class Product>
void transform_columns(DblMatrix& M, Product product) {
  const int m = M.rows;
  TempBlock mem(sizeof(double) * static_cast<size_t>(m));
  double* copy = mem.as<double>();
  if (!copy) return;
  for (int j = 0; j < M.cols; ++j) {
    double* c = M.data + static_cast<long>(j) * M.ld;
    cblas_dcopy(m, c, 1, copy, 1);
    vdset(m, 0.0, c, 1);
    product(copy, c);
  }
}
}  // namespace

// Row x of M A, written as a column, is A'x, hence the transposed product. A must be square of
// order cols, since each result goes back into the row it came from.
void DblMatrix::MultRight(const DblMatrix& A, double alpha) {
  transform_rows(*this, [&](const double* x, double* y, int incY) {
    cblas_dgemv(CblasColMajor, CblasTrans, cols, cols, alpha, A.data, A.ld, x, 1, 0.0, y, incY);
  });
}

void DblMatrix::MultRightT(const DblMatrix& A, double alpha) {
  transform_rows(*this, [&](const double* x, double* y, int incY) {
    cblas_dgemv(CblasColMajor, CblasNoTrans, cols, cols, alpha, A.data, A.ld, x, 1, 0.0, y, incY);
  });
}

void DblMatrix::MultLeft(const DblMatrix& A, double alpha) {
  transform_columns(*this, [&](const double* x, double* y) {
    cblas_dgemv(CblasColMajor, CblasNoTrans, rows, rows, alpha, A.data, A.ld, x, 1, 0.0, y, 1);
  });
}

void DblMatrix::MultLeftT(const DblMatrix& A, double alpha) {
  transform_columns(*this, [&](const double* x, double* y) {
    cblas_dgemv(CblasColMajor, CblasTrans, rows, rows, alpha, A.data, A.ld, x, 1, 0.0, y, 1);
  });
}

// S equals its transpose, so the row product x S is simply S x.
void DblMatrix::MultRightSymm(const SymmMatrix& S, double alpha) {
  transform_rows(*this, [&](const double* x, double* y, int incY) {
    cblas_dspmv(CblasColMajor, CblasLower, cols, alpha, S.data, x, 1, 0.0, y, incY);
  });
}

void DblMatrix::MultLeftSymm(const SymmMatrix& S, double alpha) {
  transform_columns(*this, [&](const double* x, double* y) {
    cblas_dspmv(CblasColMajor, CblasLower, rows, alpha, S.data, x, 1, 0.0, y, 1);
  });
}

// Column c of M L' is the sum over k <= c of column k times L(c, k). Working from the last column
// down keeps the columns still to be read at their old values. With L = [2 0; 3 4] the row (1, 5)
// becomes (2, 23): first 1*3 + 5*4, then 1*2.
void DblMatrix::MultRightLowerT(const SymmMatrix& L) {
  const int m = rows, n = cols;
  if (m == 0 || n == 0) return;
  TempBlock mem(sizeof(double) * static_cast<size_t>(n));
  double* g = mem.as<double>();
  if (!g) return;
  const int r = row_block(m, n);
  for (int s = 0; s < m; s += r) {
    const int b = std::min(r, m - s);
    double* M = data + s;
    for (int c = n - 1; c >= 1; --c) {
      // Row c of L is scattered over the packed columns, so it is gathered for DGEMV; the diagonal
      // entry enters as beta.
      for (int k = 0; k < c; ++k) g[k] = lower(L, c, k);
      cblas_dgemv(CblasColMajor, CblasNoTrans, b, c, 1.0, M, ld, g, 1, lower(L, c, c), M + static_cast<long>(c) * ld, 1);
    }
    cblas_dscal(b, lower(L, 0, 0), M, 1);
  }
}

void DblMatrix::MultLeftLower(const SymmMatrix& L) {
  for (int j = 0; j < cols; ++j)
    cblas_dtpmv(CblasColMajor, CblasLower, CblasNoTrans, CblasNonUnit, rows, L.data, data + static_cast<long>(j) * ld, 1);
}

// Solves X L = M from the last column back, because column c needs the finished columns to its
// right. With L = [2 0; 3 4] the row (14, 8) gives 8/4 = 2, then (14 - 2*3)/2 = 4.
int DblMatrix::SolveRightLower(const SymmMatrix& L, bool skipZero) {
  const int m = rows, n = cols;
  if (m == 0 || n == 0) return 0;
  int zeros = 0;
  const int r = row_block(m, n);
  for (int s = 0; s < m; s += r) {
    const int b = std::min(r, m - s);
    double* M = data + s;
    int blockZeros = 0;
    for (int c = n - 1; c >= 0; --c) {
      const double d = lower(L, c, c);
      double* col = M + static_cast<long>(c) * ld;
      if (d == 0.0 && skipZero) {
        ++blockZeros;
        continue;
      }
      if (c == n - 1) {
        cblas_dscal(b, 1.0 / d, col, 1);
      } else {
        // Below its diagonal, column c of L is contiguous in packed storage and needs no
        // gathering. The index uses n, so L must have order cols.
        const double* lc = L.data + packed_index(n, c + 1, c);
        cblas_dgemv(CblasColMajor, CblasNoTrans, b, n - 1 - c, -1.0 / d, M + static_cast<long>(c + 1) * ld, ld, lc, 1,
                    1.0 / d, col, 1);
      }
    }
    // Assigned, not added: every row block meets the same pivots, and a sum would count each zero
    // once per block.
    zeros = blockZeros;
  }
  return zeros;
}

// Solves X L' = M from the first column on, as column l needs the finished columns to its left.
// With L = [2 0; 3 4] the row (2, 23) gives 2/2 = 1, then (23 - 1*3)/4 = 5.
int DblMatrix::SolveRightLowerT(const SymmMatrix& L, bool skipZero) {
  const int m = rows, n = cols;
  if (m == 0 || n == 0) return 0;
  TempBlock mem(sizeof(double) * static_cast<size_t>(n));
  double* g = mem.as<double>();
  if (!g) return 0;
  int zeros = 0;
  const int r = row_block(m, n);
  for (int s = 0; s < m; s += r) {
    const int b = std::min(r, m - s);
    double* M = data + s;
    int blockZeros = 0;
    for (int l = 0; l < n; ++l) {
      const double d = lower(L, l, l);
      double* col = M + static_cast<long>(l) * ld;
      if (d == 0.0 && skipZero) {
        // A zeroed column adds nothing to the later columns, whose products still include it.
        vdset(b, 0.0, col, 1);
        ++blockZeros;
        continue;
      }
      if (l == 0) {
        cblas_dscal(b, 1.0 / d, col, 1);
        continue;
      }
      for (int k = 0; k < l; ++k) g[k] = lower(L, l, k);
      cblas_dgemv(CblasColMajor, CblasNoTrans, b, l, -1.0 / d, M, ld, g, 1, 1.0 / d, col, 1);
    }
    zeros = blockZeros;
  }
  return zeros;
}
