// Blocks, rows, columns, diagonals and reorderings of packed symmetric matrices.
#include <cmath>
#include <cstring>

#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

namespace {
// Points at diagonal element (j, j); the order - j elements of column j from there down are
// contiguous. For order 4 the columns start at offsets 0, 4, 7 and 9.
inline double* col_of(const SymmMatrix& S, int j) { return S.data + packed_index(S.order, j, j); }

// Ties keep the lowest index. Later NA entries are skipped, but an NA at the starting position a
// stays the reference and a is returned. Requires a < order.
template <class Better>
int arg_diag(const SymmMatrix& S, int a, Better better) {
  int best = a;
  double bv = S(a, a);
  for (int i = a + 1; i < S.order; ++i) {
    const double v = S(i, i);
    if (is_na(bv) || is_na(v)) continue;
    if (better(v, bv)) {
      bv = v;
      best = i;
    }
  }
  return best;
}

// Writes src at (a, b) through op. A block that lies clear of the diagonal is filled as a full
// square; one that straddles it receives only the lower triangle of src, because the mirrored
// position may be the same stored element and op would then be applied twice.
template <class Op>
void block_write(SymmMatrix& S, int a, int b, const SymmMatrix& src, Op op) {
  const int m = src.order;
  if (m <= 0) return;
  const bool square = a >= b + m - 1;
  for (int j = 0; j < m; ++j)
    for (int i = j; i < m; ++i) {
      op(S(a + i, b + j), src(i, j));
      if (square && i != j) op(S(a + j, b + i), src(i, j));
    }
}
}  // namespace

// Copies column by column because the column offsets depend on the order, so the two packed arrays
// don't line up.
void SymmMatrix::GetLeadingBlock(SymmMatrix& dst) const {
  for (int j = 0; j < dst.order; ++j) cblas_dcopy(dst.order - j, col_of(*this, j), 1, col_of(dst, j), 1);
}

void SymmMatrix::CopyLeadingBlock(const SymmMatrix& src) {
  for (int j = 0; j < src.order; ++j) cblas_dcopy(src.order - j, col_of(src, j), 1, col_of(*this, j), 1);
}

void SymmMatrix::CopyLeadingTo(SymmMatrix& dst, int k) const {
  for (int j = 0; j < k; ++j) std::memmove(col_of(dst, j), col_of(*this, j), sizeof(double) * (k - j));
}

// Repacks the leading k-block in place as a matrix of order k. Targets never lie beyond their
// sources, so ascending order is right. With order 4 and k = 3, column 1 moves from offset 4 to 3
// and column 2 from 7 to 5; column 0 is already in place.
void SymmMatrix::CompactLeading(int k) {
  if (k < 2) return;
  for (int j = 1; j < k; ++j) std::memmove(data + packed_index(k, j, j), col_of(*this, j), sizeof(double) * (k - j));
}

// Inverse of CompactLeading, and it must run from the last column back. With order 4 and k = 3,
// moving column 1 first would write offsets 4 and 5 and destroy column 2, which still starts at 5.
void SymmMatrix::ExpandLeading(int k) {
  if (k < 2) return;
  for (int j = k - 1; j >= 1; --j) std::memmove(col_of(*this, j), data + packed_index(k, j, j), sizeof(double) * (k - j));
}

// M.cols fixes the split k: the block is rows k..order-1 of columns 0..k-1, so M must have order -
// k rows.
void SymmMatrix::GetOffDiagBlock(DblMatrix& M) const {
  const int k = M.cols;
  for (int j = 0; j < k; ++j) cblas_dcopy(order - k, data + packed_index(order, k, j), 1, M.data + static_cast<long>(j) * M.ld, 1);
}

void SymmMatrix::SetOffDiagBlock(const DblMatrix& M) {
  const int k = M.cols;
  for (int j = 0; j < k; ++j) cblas_dcopy(order - k, M.data + static_cast<long>(j) * M.ld, 1, data + packed_index(order, k, j), 1);
}

void SymmMatrix::ScaleOffDiagBlock(int k, double s) {
  if (k <= 0) return;
  for (int j = 0; j < k; ++j) cblas_dscal(order - k, s, data + packed_index(order, k, j), 1);
}

void SymmMatrix::GetBlock(int a, int b, SymmMatrix& dst) const {
  for (int j = 0; j < dst.order; ++j)
    for (int i = j; i < dst.order; ++i) dst(i, j) = (*this)(a + i, b + j);
}

void SymmMatrix::GetRectBlock(int a, int b, DblMatrix& dst) const {
  for (int j = 0; j < dst.cols; ++j)
    for (int i = 0; i < dst.rows; ++i) dst(i, j) = (*this)(a + i, b + j);
}

void SymmMatrix::PutBlock(int a, int b, const SymmMatrix& src, double s) {
  if (s == 1.0) block_write(*this, a, b, src, [](double& t, double v) { t = v; });
  else block_write(*this, a, b, src, [s](double& t, double v) { t = s * v; });
}

void SymmMatrix::AddBlock(int a, int b, const SymmMatrix& src, double s) {
  if (s == 1.0) block_write(*this, a, b, src, [](double& t, double v) { t += v; });
  else block_write(*this, a, b, src, [s](double& t, double v) { t += s * v; });
}

// Each source column goes to one contiguous run of packed storage, so the whole target must lie in
// the lower triangle: a >= b + src.cols - 1.
void SymmMatrix::PutRectBlock(int a, int b, const DblMatrix& src, double s) {
  for (int j = 0; j < src.cols; ++j) {
    double* dst = data + packed_index(order, a, b + j);
    const double* c = src.data + static_cast<long>(j) * src.ld;
    if (s == 1.0) std::memcpy(dst, c, sizeof(double) * src.rows);
    else vdscalcopy(src.rows, s, c, 1, dst, 1);
  }
}

void SymmMatrix::AddRectBlock(int a, int b, const DblMatrix& src, double s) {
  for (int j = 0; j < src.cols; ++j)
    cblas_daxpy(src.rows, s, src.data + static_cast<long>(j) * src.ld, 1, data + packed_index(order, a, b + j), 1);
}

void SymmMatrix::RowRange(DblMatrix& out, const IndexRange& r) const {
  DblMatrix fresh(r.Count(), order);
  for (int i = 0; i < fresh.rows && fresh.data; ++i)
    for (int j = 0; j < order; ++j) fresh(i, j) = (*this)(r.first + i * r.step, j);
  out = fresh;
}

void SymmMatrix::GetRowCol(int k, DblVector& v) const {
  for (int i = 0; i < order; ++i) v[i] = (*this)(k, i);
}

void SymmMatrix::SetRowCol(int k, const DblVector& v) {
  for (int i = 0; i < order; ++i) (*this)(k, i) = v[i];
}

// Adds x times v to both row k and column k. They meet on the diagonal, which is stored once and
// so takes the term twice: x = 0.5 and v[k] = 3 add 3 there.
void SymmMatrix::AddRowCol(int k, const DblVector& v, double x) {
  for (int i = 0; i < order; ++i) (*this)(k, i) += (i == k ? 2.0 * x : x) * v[i];
}

void SymmMatrix::SetRowColValue(int k, double v) {
  for (int j = 0; j < order; ++j) (*this)(k, j) = v;
}

void SymmMatrix::RowSums(DblVector& v) const {
  for (int i = 0; i < order; ++i) v[i] = 0.0;
  for (int j = 0; j < order; ++j) {
    const double* c = col_of(*this, j);
    // Each stored off-diagonal element belongs to two rows, so it is added to both sums in a
    // single pass.
    for (int i = j; i < order; ++i) {
      v[j] += c[i - j];
      if (i > j) v[i] += c[i - j];
    }
  }
}

// Reads the a-th sub-diagonal, with a = 0 the main one; v needs room for order - a values.
void SymmMatrix::GetDiag(int a, DblVector& v) const {
  for (int i = 0; i + a < order; ++i) v[i] = (*this)(i + a, i);
}

void SymmMatrix::SetDiag(int a, const DblVector& v) {
  for (int i = 0; i + a < order; ++i) (*this)(i + a, i) = v[i];
}

void SymmMatrix::SetDiagValue(int a, double v) {
  for (int i = 0; i + a < order; ++i) (*this)(i + a, i) = v;
}

void SymmMatrix::AddToDiag(int a, double v) {
  for (int i = 0; i + a < order; ++i) (*this)(i + a, i) += v;
}

void SymmMatrix::AddDiagPow(int a, const DblVector& v, double x, double p) {
  for (int i = 0; i + a < order; ++i) (*this)(i + a, i) += x * std::pow(v[i], p);
}

void SymmMatrix::ScaleDiag(int a, double s) {
  if (s == 1.0) return;
  // Zero is assigned rather than multiplied in, so NaN and infinite entries are cleared as well.
  if (s == 0.0) {
    SetDiagValue(a, 0.0);
    return;
  }
  for (int i = 0; i + a < order; ++i) (*this)(i + a, i) *= s;
}

int SymmMatrix::ArgMaxAbsDiag(int a) const {
  int best = a;
  double bv = std::fabs((*this)(a, a));
  for (int i = a + 1; i < order; ++i) {
    const double v = std::fabs((*this)(i, i));
    if (!is_na(bv) && !is_na(v) && v > bv) {
      bv = v;
      best = i;
    }
  }
  return best;
}

int SymmMatrix::ArgMaxDiag(int a) const { return arg_diag(*this, a, [](double x, double y) { return x > y; }); }
int SymmMatrix::ArgMinDiag(int a) const { return arg_diag(*this, a, [](double x, double y) { return x < y; }); }

void SymmMatrix::SetOffDiagValue(double v) {
  for (int j = 0; j < order; ++j) vdset(order - j - 1, v, col_of(*this, j) + 1, 1);
}

// Element (j, i) depends only on the distance j - i, so v must supply order values, v[0] going on
// the diagonal.
void SymmMatrix::SetToeplitz(const DblVector& v) {
  for (int i = 0; i < order; ++i)
    for (int j = i; j < order; ++j) (*this)(j, i) = v[j - i];
}

SymmMatrix& SymmMatrix::Identity(SymmMatrix& result, int n) {
  SymmMatrix fresh(n);
  if (fresh.data) {
    vdset(static_cast<int>(fresh.Size()), 0.0, fresh.data, 1);
    fresh.SetDiagValue(0, 1.0);
  }
  result = fresh;
  return result;
}

void SymmMatrix::CopyPackedTo(double* dst, int k) const { std::memcpy(dst, data, sizeof(double) * k); }

SymmMatrix& symm_diag(SymmMatrix& result, const DblVector& v) {
  SymmMatrix fresh(v.count);
  if (fresh.data) {
    vdset(static_cast<int>(fresh.Size()), 0.0, fresh.data, 1);
    fresh.SetDiag(0, v);
  }
  result = fresh;
  return result;
}

double symm_max_abs_offdiag(const SymmMatrix& S) {
  double m = 0.0;
  for (int j = 0; j < S.order; ++j)
    for (int i = j + 1; i < S.order; ++i) {
      const double v = std::fabs(S(i, j));
      if (!is_na(v) && v > m) m = v;
    }
  return m;
}

void dblmatrix_max_abs_offdiag(int* row, int* col, const DblMatrix& A) {
  *row = *col = -1;
  // Starting below zero lets an all-zero matrix still report its first off-diagonal position; -1,
  // -1 remains only if there is no off-diagonal element other than NA.
  double m = -1.0;
  for (int j = 0; j < A.cols; ++j)
    for (int i = 0; i < A.rows; ++i) {
      if (i == j) continue;
      const double v = std::fabs(A(i, j));
      if (!is_na(v) && v > m) {
        m = v;
        *row = i;
        *col = j;
      }
    }
}

// Writes the columns back to back, dropping any gap between rows and ld.
void DblMatrix::CopyToBuffer(double* dst) const {
  for (int j = 0; j < cols; ++j) std::memcpy(dst + static_cast<long>(j) * rows, data + static_cast<long>(j) * ld, sizeof(double) * rows);
}

// The entries are successive exchanges, not a permutation, so their order matters: {1, 2, 2} turns
// columns A B C into B A C and then B C A.
void DblMatrix::ApplyColumnSwaps(const IntVector& swaps) {
  for (int i = 0; i < swaps.count; ++i)
    if (swaps[i] != i) cblas_dswap(rows, data + static_cast<long>(i) * ld, 1, data + static_cast<long>(swaps[i]) * ld, 1);
}

void SymmMatrix::ReverseRange(int a, int b) {
  int lo = std::min(a, b), hi = std::max(a, b);
  while (lo < hi) SwapRowCol(lo++, hi--);
}

// Moves rows and columns first..last so that the block begins at index to in the result; to + d
// must not exceed order. f[p] is the new position of p. Moving {1, 2} to 3 in order 5 sends 1, 2
// to 3, 4 and 3, 4 back to 1, 2. If f can't be allocated the matrix stays as it was.
void SymmMatrix::MoveBlock(const int range[2], int to) {
  const int first = range[0], last = range[1];
  if (last < first || to == first) return;
  const int d = last - first + 1, diff = to - first;
  IntVector f(order, thread_temp_allocator());
  if (!f.data) return;
  for (int p = 0; p < order; ++p) f[p] = p;
  if (diff < 0) {
    for (int p = to; p < first; ++p) f[p] = p + d;
    for (int p = first; p <= last; ++p) f[p] = p + diff;
  } else {
    for (int p = first; p <= last; ++p) f[p] = p + diff;
    for (int p = first + d; p < to + d; ++p) f[p] = p - d;
  }
  Unpermute(f);
}

void SymmMatrix::MoveRowCol(int from, int to) {
  const int r[2] = {from, from};
  MoveBlock(r, to);
}

namespace {
// Scatter map of the p-by-q grid from p-fastest to q-fastest order.
void commute_map(IntVector& f, int offset, int p, int q) {
  // For p = 2 and q = 3, positions 0..5 go to 0, 3, 1, 4, 2, 5.
  for (int c = 0; c < p * q; ++c) f[offset + c] = offset + (c / p) + q * (c % p);
}
}  // namespace

void SymmMatrix::CommuteRange(int p, const IndexRange& range) {
  const int N = range.Count();
  // The division rounds down, so when p does not divide N the leftover positions at the end keep
  // their identity mapping.
  if (p <= 0 || N / p == 0) return;
  IntVector f(order, thread_temp_allocator());
  if (!f.data) return;
  for (int i = 0; i < order; ++i) f[i] = i;
  commute_map(f, range.first, p, N / p);
  Unpermute(f);
}

void DblMatrix::CommuteColumns(int p) {
  if (p <= 0 || cols / p == 0) return;
  IntVector f(cols, thread_temp_allocator());
  if (!f.data) return;
  for (int i = 0; i < cols; ++i) f[i] = i;
  commute_map(f, 0, p, cols / p);
  UnpermuteColumns(f);
}

// Moves indices 0..k-1 to 1..k, overwriting the old row and column k, while indices above k stay
// where they are. Column 0 keeps its former values until the caller fills it. Requires k < order.
void SymmMatrix::ShiftLeadingDown(int k) {
  // From the bottom right so that no element is overwritten before it is moved.
  for (int j = k - 1; j >= 0; --j) {
    for (int i = order - 1; i > k; --i) (*this)(i, j + 1) = (*this)(i, j);
    for (int i = k - 1; i >= j; --i) (*this)(i + 1, j + 1) = (*this)(i, j);
  }
}
