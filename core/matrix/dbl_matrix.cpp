/*
 * Manages the storage of column-major double and int matrices, and does row permutations,
 * triangular solves and packed products on it. A matrix is a handle on a shared block plus a data
 * pointer, a leading dimension and its sizes. Slices are therefore views that see later writes,
 * while Copy and SelectRows build new storage. SetSize makes room without arranging the old
 * elements for the new shape; ResizeKeep moves columns so that the overlap of both shapes
 * survives.
 */
#include "core/matrix/dbl_matrix.h"

#include <algorithm>
#include <cstring>

#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/block_kernels.h"
#include "core/matrix/group_matrix.h"
#include "core/matrix/permutation_swaps.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

// BLAS and LAPACK require a leading dimension of at least 1, even for a matrix without rows.
DblMatrix::DblMatrix(int r, int c, IAllocator* allocator) : rows(r), ld(std::max(r, 1)), cols(c) {
  shared_block_reset(holder.slot(), bytes_of_matrix(r, c, 8), allocator);
  data = static_cast<double*>(refbuf_data(holder.block()));
}

DblMatrix::DblMatrix(const TransposeView& t) : DblMatrix(t.source->cols, t.source->rows) {
  if (data) dmcopy('T', rows, cols, t.source->data, t.source->ld, data, ld);
}

DblMatrix::DblMatrix(const SymmMatrix& s) : DblMatrix(s.order, s.order) {
  if (data) dspunpack(s.order, s.data, data, ld);
}

bool DblMatrix::SetSize(int r, int c, IAllocator* allocator) {
  const uint64_t bytes = bytes_of_matrix(r, c, 8);
  bool ok = true;
  // An equal byte count keeps the block and only relabels the shape: 2 by 6 and 3 by 4 are both 96
  // bytes. Other handles on that block then still share it.
  if (bytes != static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) * 8 || bytes == 0) {
    ok = shared_block_reset(holder.slot(), bytes, allocator);
    data = static_cast<double*>(refbuf_data(holder.block()));
  }
  rows = r;
  ld = std::max(r, 1);
  cols = c;
  return ok;
}

bool DblMatrix::ResizeKeep(int r, int c, IAllocator* allocator) {
  if (ErrorCode() != 0) return false;
  const int R = rows, C = cols, L = ld;
  const int keepCols = std::min(C, c);
  const uint64_t newBytes = bytes_of_matrix(r, c, 8);
  if (ErrorCode() != 0) return false;
  const uint64_t oldBytes = static_cast<uint64_t>(R) * static_cast<uint64_t>(C) * 8;
  // Columns are packed before the reallocation, which may cut off the tail. Going upward never
  // overwrites a column still to be moved: from ld 3 to 2, column 1 goes from offset 3 to 2, then
  // column 2 from 6 to 4.
  if (r < R && data) {
    for (int j = 1; j < keepCols; ++j)
      std::memmove(data + static_cast<long>(j) * r, data + static_cast<long>(j) * L, sizeof(double) * r);
  }
  if (!shared_block_realloc(holder.slot(), data, oldBytes, newBytes, 0, allocator)) return false;
  data = static_cast<double*>(refbuf_data(holder.block()));
  // Spreading needs the larger block and starts at the last column. From ld 2 to 3, column 2 moves
  // from offset 4 to 6, then column 1 from 2 to 3; in the other order column 1 would overwrite
  // offset 4.
  if (r > R && data) {
    for (int j = keepCols - 1; j >= 1; --j)
      std::memmove(data + static_cast<long>(j) * r, data + static_cast<long>(j) * L, sizeof(double) * R);
  }
  rows = r;
  ld = std::max(r, 1);
  cols = c;
  return true;
}

void DblMatrix::Assign(const DblMatrix& other) {
  if (&other == this) return;
  SetSize(other.rows, other.cols);
  if (data) dmcopy('N', rows, cols, other.data, other.ld, data, ld);
}

// The copy is complete before out is assigned, so out may be this matrix itself, which then gets a
// block of its own.
void DblMatrix::Copy(DblMatrix& out) const {
  DblMatrix fresh(rows, cols);
  if (fresh.data) dmcopy('N', rows, cols, data, ld, fresh.data, fresh.ld);
  out = fresh;
}

// The column step goes into ld: with ld 5, first 1 and step 2, the view starts at offset 5 with ld
// 10, so its column 1 is the source's column 3.
void DblMatrix::ColSlice(DblMatrix& out, const IndexRange& r) const {
  MATRIX_CHECK_INDEX(r.first, cols + 1);
  DblMatrix v(*this);
  v.data = data ? data + static_cast<long>(r.first) * ld : nullptr;
  v.cols = r.Count();
  v.ld = r.step * ld;
  out = v;
}

void DblMatrix::RowSlice(DblMatrix& out, const IndexRange& r) const {
  MATRIX_CHECK_INDEX(r.first, rows + 1);
  DblMatrix v(*this);
  v.data = data ? data + r.first : nullptr;
  v.rows = r.Count();
  out = v;
}

void DblMatrix::SelectRows(DblMatrix& out, const IntVector& idx) const {
  DblMatrix fresh(idx.count, cols);
  for (int i = 0; i < idx.count && fresh.data; ++i) {
    const int k = idx[i];
    MATRIX_CHECK_INDEX(k, rows);
    cblas_dcopy(cols, data + k, ld, fresh.data + i, fresh.ld);
  }
  out = fresh;
}

// With perm = {2, 0, 1}, rows a, b, c become c, a, b; UnpermuteRows with the same perm brings back
// a, b, c.
void DblMatrix::PermuteRowsInPlace(IntVector& perm) {
  permute_by_swaps(perm, [this](int a, int b) { cblas_dswap(cols, data + a, ld, data + b, ld); });
}

void DblMatrix::UnpermuteRows(const IntVector& perm) {
  unpermute_by_swaps(perm, [this](int a, int b) { cblas_dswap(cols, data + a, ld, data + b, ld); });
}

void DblMatrix::CholSolve(const SymmMatrix& L) {
  if (rows == 0 || cols == 0) return;
  const lapack_int info = LAPACKE_dpptrs_work(LAPACK_COL_MAJOR, 'L', rows, cols, L.data, data, ld);
  // DPPTRS reports only invalid arguments through info; it does not test L for a zero diagonal.
  if (info != 0) matpack_error(kMatrixInternal);
}

void DblMatrix::CholSolveRight(const SymmMatrix& L) {
  // With A = L L', X A^-1 is X L^-T L^-1, so the transposed factor must be applied first.
  SolveRightLowerT(L);
  SolveRightLower(L);
}

IntMatrix::IntMatrix(int r, int c, IAllocator* allocator) : rows(r), ld(std::max(r, 1)), cols(c) {
  shared_block_reset(holder.slot(), bytes_of_matrix(r, c, 4), allocator);
  data = static_cast<int32_t*>(refbuf_data(holder.block()));
}

bool IntMatrix::SetSize(int r, int c, IAllocator* allocator) {
  const uint64_t bytes = bytes_of_matrix(r, c, 4);
  bool ok = true;
  if (bytes != static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) * 4 || bytes == 0) {
    ok = shared_block_reset(holder.slot(), bytes, allocator);
    data = static_cast<int32_t*>(refbuf_data(holder.block()));
  }
  rows = r;
  ld = std::max(r, 1);
  cols = c;
  return ok;
}

void IntMatrix::Fill(int value) {
  // Without gaps between columns one run covers everything; otherwise the elements between rows
  // and ld are left alone.
  if (ld == rows) {
    viset(rows * cols, value, data, 1);
    return;
  }
  for (int j = 0; j < cols; ++j) viset(rows, value, data + static_cast<long>(j) * ld, 1);
}

// Unlike the double version this does not resize, so both matrices must already have the same
// shape.
void IntMatrix::Assign(const IntMatrix& other) {
  if (ld == rows && other.ld == other.rows) {
    vicopy(rows * cols, other.data, 1, data, 1);
    return;
  }
  for (int j = 0; j < cols; ++j) vicopy(rows, other.data + static_cast<long>(j) * other.ld, 1, data + static_cast<long>(j) * ld, 1);
}

bool IntMatrix::ResizeKeep(int r, int c, IAllocator* allocator) {
  if (ErrorCode() != 0) return false;
  const int R = rows, C = cols, L = ld;
  const int keepCols = std::min(C, c);
  const uint64_t newBytes = bytes_of_matrix(r, c, 4);
  if (ErrorCode() != 0) return false;
  // Packing comes before the reallocation and spreading after it, as for doubles. A change in the
  // column count alone moves nothing.
  if (r < R && data)
    for (int j = 1; j < keepCols; ++j)
      std::memmove(data + static_cast<long>(j) * r, data + static_cast<long>(j) * L, sizeof(int32_t) * r);
  if (!shared_block_realloc(holder.slot(), data, static_cast<uint64_t>(R) * static_cast<uint64_t>(C) * 4, newBytes, 0,
                            allocator))
    return false;
  data = static_cast<int32_t*>(refbuf_data(holder.block()));
  if (r > R && data)
    for (int j = keepCols - 1; j >= 1; --j)
      std::memmove(data + static_cast<long>(j) * r, data + static_cast<long>(j) * L, sizeof(int32_t) * R);
  rows = r;
  ld = std::max(r, 1);
  cols = c;
  return true;
}

void groupmatrix_column_quantiles(DblVector& out, const GroupMatrix& g, double p, int definition) {
  DblVector fresh(g.cols);
  if (fresh.data) fresh.ColumnQuantiles(g, p, definition);
  out = fresh;
}

void CrossProductInto(SymmMatrix& C, const DblMatrix& A, const DblMatrix* B, double alpha, double beta) {
  // A null B gives A'A. Only the lower triangle is stored, so a product with a different B must be
  // symmetric to be fully represented.
  const DblMatrix& b = B ? *B : A;
  dsprk('T', 'N', C.order, A.rows, alpha, A.data, A.ld, b.data, b.ld, beta, C.data);
}

int solve_packed_triangular(char uplo, char trans, char diag, int n, int nrhs, const double* AP, double* B,
                            int ldb) {
  if (n <= 0 || nrhs <= 0) return 0;
  SerialBlasScope serial(n <= 15 && nrhs <= 700);
  // A positive return value i means that diagonal element i, counted from 1, is zero and B was not
  // solved.
  return LAPACKE_dtptrs_work(LAPACK_COL_MAJOR, uplo, trans, diag, n, nrhs, AP, B, ldb);
}
