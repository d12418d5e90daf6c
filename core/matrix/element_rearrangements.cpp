// Element rearrangements: rotations, moves, shifts, reversals, row sorts and permutations.
#include <algorithm>
#include <numeric>
#include <vector>

#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/rearrangements.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

namespace {
// The element that comes first after the rotation, or -1 for no change.
int rotation_start(int n, int k) {
  // A positive k turns the run to the right, a negative one to the left: for n = 5, k = 2 gives s
  // = 3 (order 3 4 0 1 2) and k = -2 gives s = 2.
  const int s = k <= 0 ? -k : n - k;
  // k is not reduced modulo n, so a turn by n places or more changes nothing, just like k = 0.
  return (s <= 0 || s >= n) ? -1 : s;
}

// (region start, region end, k of the rotation) of moving r to `to`.
bool move_region(const IndexRange& r, int to, int* start, int* end, int* k) {
  const int L = r.last - r.first + 1;
  const int d = to - r.first;
  if (d == 0 || L <= 0) return false;
  // `to` is the block's first index after the move; the elements passed over close the gap. Moving
  // 3..4 to 1 turns positions 1..4 right by L = 2, and moving 1..2 to 3 turns the same positions
  // right by d = 2.
  if (d < 0) {
    *start = to;
    *end = r.last + 1;
    *k = L;
  } else {
    *start = r.first;
    *end = r.last + d + 1;
    *k = d;
  }
  return true;
}
}  // namespace

void virotate(int n, int* p, int k, int, int*) {
  const int s = rotation_start(n, k);
  if (s > 0) std::rotate(p, p + s, p + n);
}

void vdrotate(int n, double* p, int k, int, double*) {
  const int s = rotation_start(n, k);
  if (s > 0) std::rotate(p, p + s, p + n);
}

void vipermute(int n, int* x, int stride, const int* perm) {
  // The copy is needed because a place may be overwritten before a later i reads it through perm.
  std::vector<int> old(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) old[i] = x[static_cast<long>(i) * stride];
  for (int i = 0; i < n; ++i) x[static_cast<long>(i) * stride] = old[perm[i]];
}

void vdinterchange(int n, double* x, const int* ipiv) {
  for (int i = 0; i < n; ++i) std::swap(x[i], x[ipiv[i]]);
}

// Each swap is its own inverse, so running them from last to first undoes vdinterchange with the
// same ipiv.
void vdinterchange_back(int n, double* x, const int* ipiv) {
  for (int i = n - 1; i >= 0; --i) std::swap(x[i], x[ipiv[i]]);
}

namespace {
template <class KeyAt>
int search_sorted(int n, int key, KeyAt keyAt) {
  if (n <= 0) return -1;
  // Both branches need ascending keys. With duplicates the short scan returns the first match, the
  // halving whichever match it meets.
  if (n > 15) {
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      const int v = keyAt(mid);
      if (v == key) return mid;
      if (v < key) lo = mid + 1;
      else hi = mid - 1;
    }
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    const int v = keyAt(i);
    if (v >= key) return v == key ? i : -1;
  }
  return -1;
}

// Puts x in place of the root and returns the old root, so n must be at least 1. The hole sinks,
// pulling up the child that ranks higher, until x fits: in the max-heap 9 5 8, x = 6 lifts 8 and
// leaves 8 5 6.
template <class Above>
double heap_replace(int n, double* h, double x, Above above) {
  const double root = h[0];
  int j = 1;  // 1-based
  while (j <= n / 2) {
    int c = 2 * j;
    // Node c is stored at h[c - 1], so h[c] is its right sibling, present only when c + 1 <= n.
    if (c + 1 <= n && above(h[c], h[c - 1])) ++c;
    if (above(x, h[c - 1])) break;
    h[j - 1] = h[c - 1];
    j = c;
  }
  h[j - 1] = x;
  return root;
}
}  // namespace

// The result is a position in idx, not in keys; idx must list the keys in ascending order.
int index_search_sorted(int n, const int* idx, const int* keys, int key) {
  return search_sorted(n, key, [&](int i) { return keys[idx[i]]; });
}

int vi_search_sorted(int n, const int* x, int stride, int key) {
  return search_sorted(n, key, [&](int i) { return x[static_cast<long>(i) * stride]; });
}

double heap_replace_max(int n, double* h, double x) {
  return heap_replace(n, h, x, [](double a, double b) { return a > b; });
}

double heap_replace_min(int n, double* h, double x) {
  return heap_replace(n, h, x, [](double a, double b) { return a < b; });
}

void IntVector::MoveRange(const IndexRange& r, int to) {
  int start, end, k;
  if (!move_region(r, to, &start, &end, &k)) return;
  virotate(end - start, data + start, k, 0, nullptr);
}

void DblMatrix::MoveRows(const IndexRange& r, int to) {
  int start, end, k;
  if (!move_region(r, to, &start, &end, &k)) return;
  for (int j = 0; j < cols; ++j) vdrotate(end - start, data + static_cast<long>(j) * ld + start, k, 0, nullptr);
}

void DblVector::ShiftInPlace(int k) {
  if (k > 0) {
    // Runs from the end so that each source is read before it is overwritten. The first k elements
    // keep their values: 1 2 3 4 with k = 1 becomes 1 1 2 3.
    for (int i = count - 1; i >= k; --i) (*this)[i] = (*this)[i - k];
  } else if (k < 0) {
    for (int i = 0; i < count + k; ++i) (*this)[i] = (*this)[i - k];
  }
}

void DblMatrix::ShiftRows(int k) {
  for (int j = 0; j < cols; ++j) {
    DblVector col(data + static_cast<long>(j) * ld, rows);
    col.ShiftInPlace(k);
  }
}

void DblMatrix::ReverseColumns(int k) {
  auto swapCols = [&](int a, int b) { cblas_dswap(rows, data + static_cast<long>(a) * ld, 1, data + static_cast<long>(b) * ld, 1); };
  if (k == 1) {
    for (int i = 0; i < cols / 2; ++i) swapCols(i, cols - 1 - i);
  } else if (k > 1) {
    // Blocks trade places but keep their inner order, and the cols % k columns at the end stay.
    // With 7 columns and k = 2 the order becomes 4 5 2 3 0 1 6.
    const int m = cols / k;
    for (int b = 0; b < m / 2; ++b)
      for (int j = 0; j < k; ++j) swapCols(b * k + j, (m - 1 - b) * k + j);
  } else if (k < -1) {
    const int K = -k;
    for (int s = 0; s < cols; s += K)
      for (int i = 0; i < K / 2; ++i) swapCols(s + i, s + K - 1 - i);
  }
}

void DblMatrix::ReverseRows(int k) {
  for (int j = 0; j < cols; ++j) vdreverse(rows, data + static_cast<long>(j) * ld, 1, k);
}

void DblMatrix::TransposeBlocks() {
  const int c = cols;
  if (c == 0) return;
  // The rows are taken as stacked c-by-c squares; i starts above j so that each pair is swapped
  // once, and rows after the last full square stay.
  for (int b = 0; b < rows / c; ++b)
    for (int j = 0; j < c; ++j)
      for (int i = j + 1; i < c; ++i) std::swap((*this)(b * c + i, j), (*this)(b * c + j, i));
}

void DblMatrix::DeinterleaveRows(int k) {
  if (rows == 0 || k <= 0) return;
  const int a = rows / k;
  // Row q*k + r moves to r*a + q: follow the cycles of that scatter permutation.
  IntVector perm(rows, thread_temp_allocator());
  if (!perm.data) return;
  // With 7 rows and k = 2, a is 3 and perm is 0 3 1 4 2 5 6, so the old rows end up in the order 0
  // 2 4 1 3 5 6.
  for (int p = 0; p < rows; ++p) perm[p] = p < a * k ? (p % k) * a + p / k : p;
  UnpermuteRows(perm);
}

void DblMatrix::DeleteRow(DblMatrix& out, int r) const {
  MATRIX_CHECK_INDEX(r, rows);
  // The result is built apart and assigned last, so out may be this same matrix.
  DblMatrix fresh(rows - 1, cols);
  if (fresh.data) {
    dmcopy('N', r, cols, data, ld, fresh.data, fresh.ld);
    dmcopy('N', rows - 1 - r, cols, data + r + 1, ld, fresh.data + r, fresh.ld);
  }
  out = fresh;
}

void DblMatrix::SortRows(int key1, bool desc1, int key2, bool desc2, int key3, bool desc3, int tieOrder) {
  int keys[3] = {key1, key2, key3};
  bool desc[3] = {desc1, desc2, desc3};
  int nkeys = 0;
  while (nkeys < 3 && keys[nkeys] >= 0) ++nkeys;
  IntVector index(rows, thread_temp_allocator());
  if (rows > 0 && !index.data) return;
  std::iota(index.data, index.data + rows, 0);
  // Key by key: NA after the numbers; equal keys tie.
  auto compareKey = [&](int q, int a, int b) {
    const double x = (*this)(a, keys[q]), y = (*this)(b, keys[q]);
    const bool nx = is_na(x), ny = is_na(y);
    // This returns before desc is applied, so NA rows come last in a descending sort too.
    if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
    if (x == y) return 0;
    const int c = x < y ? -1 : 1;
    return desc[q] ? -c : c;
  };
  std::sort(index.data, index.data + rows, [&](int a, int b) {
    for (int q = 0; q < nkeys; ++q)
      if (const int c = compareKey(q, a, b); c != 0) return c < 0;
    if (tieOrder > 0) return a < b;
    if (tieOrder < 0) return a > b;
    // std::sort is not stable, so with tieOrder 0 the order of fully tied rows is unspecified.
    return false;
  });
  PermuteRowsInPlace(index);
}

void DblMatrix::PermuteColumns(IntVector& perm) {
  // LAPACK counts from 1, so perm is raised for the call and lowered again afterwards; nothing
  // else may read it meanwhile.
  vishift(perm.count, 1, perm.data, perm.stride);
  LAPACKE_dlapmt_work(LAPACK_COL_MAJOR, 1, rows, cols, data, ld, perm.data);
  vishift(perm.count, -1, perm.data, perm.stride);
}

// Sends column j to place perm[j], which reverses PermuteColumns with the same perm.
void DblMatrix::UnpermuteColumns(IntVector& perm) {
  vishift(perm.count, 1, perm.data, perm.stride);
  LAPACKE_dlapmt_work(LAPACK_COL_MAJOR, 0, rows, cols, data, ld, perm.data);
  vishift(perm.count, -1, perm.data, perm.stride);
}

void DblMatrix::UndoColumnInterchanges(const IntVector& ipiv) {
  for (int i = cols - 1; i >= 0; --i)
    if (ipiv[i] != i) cblas_dswap(rows, data + static_cast<long>(i) * ld, 1, data + static_cast<long>(ipiv[i]) * ld, 1);
}

void SymmMatrix::UndoInterchanges(const IntVector& ipiv) {
  // Swapping row and column together keeps the matrix symmetric; the descending order takes back
  // swaps that were made in ascending order.
  for (int i = order - 1; i >= 0; --i) SwapRowCol(i, ipiv[i]);
}
