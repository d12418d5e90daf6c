/*
 * Manages symmetric matrices stored as a packed lower triangle, column after column, in a block
 * kept by holder. The data member caches the address inside that block and is fetched again
 * whenever the block is reset or reallocated. Column offsets depend on the order, so resizing and
 * changing layout mean moving columns, in a sequence that spares those not yet moved. Reorderings
 * are reduced to exchanges of two indices, which SwapRowCol carries out within the stored
 * triangle.
 */
#include "core/matrix/symm_matrix.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/permutation_swaps.h"
#include "core/matrix/vector_kernels.h"

SymmMatrix::SymmMatrix(int n, IAllocator* allocator) : order(n) {
  shared_block_reset(holder.slot(), bytes_of_symm(n), allocator);
  data = static_cast<double*>(refbuf_data(holder.block()));
}

SymmMatrix::SymmMatrix(const SymmetricView& v) : SymmMatrix(v.source->rows) {
  if (data) dsppack('L', 'N', order, v.source->data, v.source->ld, data);
}

bool SymmMatrix::SetSize(int n, IAllocator* allocator) {
  // An unchanged order keeps both the block and its contents.
  if (n == order) return true;
  const bool ok = shared_block_reset(holder.slot(), bytes_of_symm(n), allocator);
  data = static_cast<double*>(refbuf_data(holder.block()));
  order = n;
  return ok;
}

// Changes the order while relocating at most the first m columns. Shrinking closes the columns up
// before the block is cut; growing spreads them out once the larger block exists.
bool SymmMatrix::ResizeKeep(int n, int m, IAllocator* allocator) {
  const int N = order;
  if (n == N) return true;
  const int carried = std::min(N, m);
  auto start = [](int i, int ord) { return static_cast<long>(i) * ord - static_cast<long>(i) * (i - 1) / 2; };
  if (n < N && data) {
    for (int i = 1; i < std::min(carried, n); ++i)
      std::memmove(data + start(i, n), data + start(i, N), sizeof(double) * (n - i));
  }
  if (!shared_block_realloc(holder.slot(), data, bytes_of_symm(N), bytes_of_symm(n), 0, allocator)) return false;
  data = static_cast<double*>(refbuf_data(holder.block()));
  if (n > N && data) {
    // Targets lie further on than sources, so the last column goes first. From order 3 to 4,
    // column 2 moves from offset 5 to 7 before column 1 moves from 3 to 4 and covers offset 5.
    for (int i = carried - 1; i >= 1; --i)
      std::memmove(data + start(i, n), data + start(i, N), sizeof(double) * (N - i));
  }
  order = n;
  return true;
}

void SymmMatrix::Copy(SymmMatrix& out) const {
  SymmMatrix fresh(order);
  if (fresh.data && order > 0) cblas_dcopy(static_cast<int>(Size()), data, 1, fresh.data, 1);
  out = fresh;
}

void SymmMatrix::Scale(double x) {
  if (!data || x == 1.0) return;
  // Assigning zero also removes NaN and infinite values, which a multiplication would keep as NaN.
  if (x == 0.0) vdset(static_cast<int>(Size()), 0.0, data, 1);
  else cblas_dscal(static_cast<int>(Size()), x, data, 1);
}

double SymmMatrix::SumAll() const {
  double diag = 0.0, off = 0.0;
  for (int j = 0; j < order; ++j) {
    const double* col = data + packed_index(order, j, j);
    diag += col[0];
    for (int i = 1; i < order - j; ++i) off += col[i];
  }
  return diag + 2.0 * off;
}

// Sums only the stored part of row i, columns 0..i. For a Cholesky factor L this is diagonal
// element i of L*L'.
double SymmMatrix::RowSumSquares(int i) const {
  double s = 0.0;
  for (int j = 0; j <= i; ++j) {
    const double v = data[packed_index(order, i, j)];
    s += v * v;
  }
  return s;
}

bool SymmMatrix::HasNA() const {
  const long n = Size();
  for (long i = 0; i < n; ++i)
    if (is_na(data[i])) return true;
  return false;
}

void SymmMatrix::ScaleDiagPow(const DblVector& v, double p) {
  MATRIX_CHECK_INDEX(order - 1, v.count);
  std::vector<double> w(static_cast<size_t>(order));
  for (int i = 0; i < order; ++i) w[i] = pow_times(v[i], p, 1.0);
  for (int j = 0; j < order; ++j) {
    double* col = data + packed_index(order, j, j);
    // Scaling by w[i]*w[j] acts on rows and columns alike, so the result stays symmetric.
    for (int i = j; i < order; ++i) col[i - j] = w[i] * w[j] * col[i - j];
  }
}

// Exchanges indices a and b touching only stored elements, which takes three ranges because a
// partner may sit in a row or a column. For a = 1, b = 3 and order 5, (1,0) trades with (3,0),
// (2,1) with (3,2) and (4,1) with (4,3). Element (3,1) maps to itself and is left alone.
void SymmMatrix::SwapRowCol(int a, int b) {
  if (a == b) return;
  if (a > b) std::swap(a, b);
  MATRIX_CHECK_INDEX(b, order);
  auto P = [this](int i, int j) -> double& { return data[packed_index(order, i, j)]; };
  std::swap(P(a, a), P(b, b));
  for (int i = 0; i < a; ++i) std::swap(P(a, i), P(b, i));
  for (int i = a + 1; i < b; ++i) std::swap(P(i, a), P(b, i));
  for (int i = b + 1; i < order; ++i) std::swap(P(i, a), P(i, b));
}

void SymmMatrix::PermuteInPlace(IntVector& perm) {
  permute_by_swaps(perm, [this](int a, int b) { SwapRowCol(a, b); });
}

void SymmMatrix::Unpermute(const IntVector& perm) {
  unpermute_by_swaps(perm, [this](int a, int b) { SwapRowCol(a, b); });
}

void SymmMatrix::FillLeading(int k, double v) {
  for (int j = 0; j < k; ++j) vdset(k - j, v, data + packed_index(order, j, j), 1);
}

void SymmMatrix::FillOffDiagBlock(int k, double v) {
  if (k <= 0) return;
  for (int j = 0; j < k; ++j) vdset(order - k, v, data + packed_index(order, k, j), 1);
}

// Rearranges the first k columns into a packed k-block followed by a dense block of r rows and k
// columns with leading dimension r. Both layouts take the same room: for n = 4 and k = 2, 7
// elements become 3 + 4, so later columns don't move. At k = 1 the layouts coincide.
void SymmMatrix::SplitLeadingBlock(int k) {
  if (k <= 1 || k > order) return;
  const int n = order, r = n - k;
  const long head = static_cast<long>(k) * n - static_cast<long>(k) * (k - 1) / 2;
  TempBlock tmp(sizeof(double) * static_cast<size_t>(head));
  double* t = tmp.as<double>();
  if (!t) return;
  // The pieces of the two layouts interleave, so the columns are read from a copy.
  std::memcpy(t, data, sizeof(double) * head);
  double* lead = data;
  double* dense = data + packed_size(k);
  for (int j = 0; j < k; ++j) {
    const double* col = t + packed_index(n, j, j);
    std::memcpy(lead + packed_index(k, j, j), col, sizeof(double) * (k - j));
    std::memcpy(dense + static_cast<long>(j) * r, col + (k - j), sizeof(double) * r);
  }
}

// Inverse of SplitLeadingBlock, to be called with the same k; until then the first k columns can't
// be addressed through packed_index with the full order.
void SymmMatrix::JoinLeadingBlock(int k) {
  if (k <= 1 || k > order) return;
  const int n = order, r = n - k;
  const long head = static_cast<long>(k) * n - static_cast<long>(k) * (k - 1) / 2;
  TempBlock tmp(sizeof(double) * static_cast<size_t>(head));
  double* t = tmp.as<double>();
  if (!t) return;
  std::memcpy(t, data, sizeof(double) * head);
  const double* lead = t;
  const double* dense = t + packed_size(k);
  for (int j = 0; j < k; ++j) {
    double* col = data + packed_index(n, j, j);
    std::memcpy(col, lead + packed_index(k, j, j), sizeof(double) * (k - j));
    std::memcpy(col + (k - j), dense + static_cast<long>(j) * r, sizeof(double) * r);
  }
}
