#pragma once
// Column-major dense matrices: element (i, j) at data[i + j*ld].
#include <cstdint>

#include "core/matrix/vectors.h"

class DblMatrix;
class SymmMatrix;

struct TransposeView {
  const DblMatrix* source;
};
struct SymmetricView {
  const DblMatrix* source;
};

class DblMatrix {
public:
  DblMatrix() = default;
  DblMatrix(int rows, int cols, IAllocator* allocator = DefaultAllocator());
  explicit DblMatrix(const TransposeView& t);
  explicit DblMatrix(const SymmMatrix& s);
  DblMatrix(const DblMatrix&) = default;
  DblMatrix& operator=(const DblMatrix&) = default;

  double& operator()(int i, int j) const {
    MATRIX_CHECK_INDEX(i, rows);
    MATRIX_CHECK_INDEX(j, cols);
    return data[i + static_cast<long>(j) * ld];
  }

  bool SetSize(int r, int c, IAllocator* allocator = nullptr);
  bool ResizeKeep(int r, int c, IAllocator* allocator = nullptr);
  void Assign(const DblMatrix& other);
  void Share(const DblMatrix& other) { *this = other; }
  void Copy(DblMatrix& out) const;
  void ColSlice(DblMatrix& out, const IndexRange& r) const;
  void RowSlice(DblMatrix& out, const IndexRange& r) const;
  void SelectRows(DblMatrix& out, const IntVector& idx) const;
  // Views: the first k rows (k < 0: all but the last -k), the rows from k on (k < 0: the last -k),
  // and diagonal k (k > 0 above, k < 0 below the main diagonal).
  void HeadRows(DblMatrix& out, int k) const;
  void TailRows(DblMatrix& out, int k) const;
  DblVector Diag(int k) const;
  // this = alpha X Y' + beta this, and this = alpha A'B + beta this (DGEMM; this keeps its storage).
  void GemmNT(const DblMatrix& X, const DblMatrix& Y, double alpha, double beta);
  void GemmTN(const DblMatrix& A, const DblMatrix& B, double alpha, double beta);

  // New row i = old row perm[i] (perm is restored on return).
  void PermuteRowsInPlace(IntVector& perm);
  // Row i moves to perm[i]: the inverse of PermuteRowsInPlace.
  void UnpermuteRows(const IntVector& perm);

  // Rearrangements (element_rearrangements.cpp).
  void MoveRows(const IndexRange& r, int to);
  void ShiftRows(int k);
  void ReverseColumns(int k);
  void ReverseRows(int k);
  void TransposeBlocks();
  void DeinterleaveRows(int k);
  void DeleteRow(DblMatrix& out, int r) const;
  // Reorders the rows by up to three key columns (the list ends at the first negative key); NA
  // keys go last in their group; tieOrder > 0 (< 0) orders equal rows by ascending (descending) row.
  void SortRows(int key1, bool desc1, int key2, bool desc2, int key3, bool desc3, int tieOrder);
  void PermuteColumns(IntVector& perm);            // new column j = old column perm[j]
  void UnpermuteColumns(IntVector& perm);          // column j moves to perm[j]
  void UndoColumnInterchanges(const IntVector& ipiv);
  void ApplyColumnSwaps(const IntVector& swaps);
  void CommuteColumns(int p);
  void CopyToBuffer(double* dst) const;

  // scale_i = 1 / (2-norm of column i) when finite and positive, else 1; min and max norms tracked.
  static void ColumnScaling(const DblMatrix& X, DblVector* scale, double* minNorm, double* maxNorm);
  // Gauss-Jordan pivot on A(r, c) with optional bordering vectors u (cols) and v (rows); false
  // for a zero pivot, changing nothing.
  bool SweepPivot(int r, int c, bool reverse, DblVector* u, DblVector* v);

  // X = A^-1 X with A = L L' in packed lower storage.
  void CholSolve(const SymmMatrix& L);
  // X = X A^-1.
  void CholSolveRight(const SymmMatrix& L);
  // In-place products: M = alpha M A, alpha M A', alpha A M, alpha A' M, alpha M S, alpha S M,
  // M L' and L M (L a packed lower factor).
  void MultRight(const DblMatrix& A, double alpha);
  void MultRightT(const DblMatrix& A, double alpha);
  void MultLeft(const DblMatrix& A, double alpha);
  void MultLeftT(const DblMatrix& A, double alpha);
  void MultRightSymm(const SymmMatrix& S, double alpha);
  void MultLeftSymm(const SymmMatrix& S, double alpha);
  void MultRightLowerT(const SymmMatrix& L);
  void MultLeftLower(const SymmMatrix& L);
  // M = M L^-1 and M = M L^-T; with skipZero a zero pivot leaves its column (L^-1) or zeroes it
  // (L^-T) and is counted; returns that count.
  int SolveRightLower(const SymmMatrix& L, bool skipZero = false);
  int SolveRightLowerT(const SymmMatrix& L, bool skipZero = false);

  BlockHolder holder;
  double* data = nullptr;
  int32_t rows = 0;
  int32_t ld = 1;
  int32_t cols = 0;
};

// Column-major int matrices: element (i, j) at data[i + j*ld].
class IntMatrix {
public:
  IntMatrix() = default;
  IntMatrix(int rows, int cols, IAllocator* allocator = DefaultAllocator());
  IntMatrix(const IntMatrix&) = default;
  IntMatrix& operator=(const IntMatrix&) = default;

  int& operator()(int i, int j) const {
    MATRIX_CHECK_INDEX(i, rows);
    MATRIX_CHECK_INDEX(j, cols);
    return data[i + static_cast<long>(j) * ld];
  }
  bool SetSize(int r, int c, IAllocator* allocator = nullptr);
  void Fill(int value);
  void Assign(const IntMatrix& other);
  bool ResizeKeep(int r, int c, IAllocator* allocator = nullptr);

  BlockHolder holder;
  int32_t* data = nullptr;
  int32_t rows = 0;
  int32_t ld = 1;
  int32_t cols = 0;
};

class GroupMatrix;
// out[i] = the p-quantile of column i of g by the quantile definition.
void groupmatrix_column_quantiles(DblVector& out, const GroupMatrix& g, double p, int definition);

// out = A x (a new vector).
DblVector& MatVecMul(DblVector& out, const DblMatrix& A, const DblVector& x);
// out = B S B' (a new packed matrix of B's row count).
SymmMatrix& MakeSandwichT(SymmMatrix& out, const SymmMatrix& S, const DblMatrix& B);
// out = A (x) B (Kronecker product) as a new packed matrix of order a * b.
SymmMatrix& SymmKronProduct(SymmMatrix& out, const SymmMatrix& A, const SymmMatrix& B);
// Permutes n strided 8-byte elements in place: element i becomes the old element perm[i].
void PermuteInPlace(int n, double* data, int stride, const int* perm);
// Fisher-Yates shuffle of n strided ints with the generator's uniform draws.
void shuffle_ints(int n, int* index, int stride, RndGen& rng);

// C = beta * C + alpha * A'B in packed lower storage of C's order.
void CrossProductInto(SymmMatrix& C, const DblMatrix& A, const DblMatrix* B, double alpha, double beta);

// Solves op(A) X = B for a packed triangular A (LAPACK DTPTRS); returns the info code.
int solve_packed_triangular(char uplo, char trans, char diag, int n, int nrhs, const double* AP, double* B,
                            int ldb);
