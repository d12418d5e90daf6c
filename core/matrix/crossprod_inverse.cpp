// The one-call regression engine: cross-product of [instruments | dependent | regressors] over
// the sample, projection on the instruments, and the sweep of the regressors, all in one packed
// matrix. Collinear regressors fail the call or are dropped.
#include <algorithm>

#include "core/matrix/crossprod.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

namespace {

// A packed view of the trailing block of order `order - from` (contiguous in packed storage).
SymmMatrix trailing_view(const SymmMatrix& S, int from) {
  SymmMatrix v;
  v.data = S.data + packed_index(S.order, from, from);
  v.order = S.order - from;
  return v;
}

SymmMatrix leading_packed_view(double* data, int order) {
  SymmMatrix v;
  v.data = data;
  v.order = order;
  return v;
}

DblMatrix dense_view(double* data, int rows, int cols) {
  DblMatrix m;
  m.data = data;
  m.rows = rows;
  m.ld = std::max(rows, 1);
  m.cols = cols;
  return m;
}

// With L the factor of the kept regressors (order q) and R the q-by-u block of their
// cross-products with the dependent columns (split layout): R := L'^-1 L^-1 R and
// T11 := T11 - R' (L L')^-1 R.
void sweep_kept(SymmMatrix& T11, const SymmMatrix& L, double* R, int ldr, int q, int u) {
  if (q > 0 && u > 0) {
    solve_packed_triangular('L', 'N', 'N', q, u, L.data, R, ldr);
    DblMatrix r = dense_view(R, q, u);
    r.ld = ldr;
    CrossProductInto(T11, r, nullptr, -1.0, 1.0);
    solve_packed_triangular('L', 'T', 'N', q, u, L.data, R, ldr);
  }
}

void fill_na(SymmMatrix& T) { vdset(static_cast<int>(T.Size()), na_value(), T.data, 1); }

}  // namespace

int SymmMatrix::CrossProdInverse(const GroupMatrix& X, const IntVector* rowidx, const DblVector* w,
                                 const IntVector* widx, double p, int u, int f, bool allowDropping,
                                 int* instrumentsRejected, int nDroppable, IntVector* dropped) {
  const int n = X.cols;
  SetSize(n);
  if (!data && n > 0) return 0;
  const int o = n - f;
  const int q0 = o - u;  // regressors
  int rejectedInstruments = 0;
  if (f >= 1) {
    groupmatrix_crossprod(*this, X, rowidx, w, widx, p, n - f, 1.0, 0.0, nullptr, nullptr);
    SymmMatrix T = trailing_view(*this, f);
    vdset(static_cast<int>(T.Size()), 0.0, T.data, 1);
    rejectedInstruments = CholeskyFactor(n - f, true, kCholeskyTolerance, nullptr);
    T.Scale(-1.0);
  } else {
    groupmatrix_crossprod(*this, X, rowidx, w, widx, p, 0, 1.0, 0.0, nullptr, nullptr);
  }
  if (instrumentsRejected) *instrumentsRejected = rejectedInstruments;

  SymmMatrix T = trailing_view(*this, f);
  SymmMatrix T22 = trailing_view(T, u);
  const int s = T22.CholeskyFactor(0, allowDropping, kCholeskyTolerance, nullptr);

  if (s == 0) {
    if (dropped) dropped->SetSize(0);  // no stale entries from an earlier call
    T.SplitLeadingBlock(u);
    SymmMatrix T11 = leading_packed_view(T.data, u);
    sweep_kept(T11, T22, T.data + packed_size(u), std::max(q0, 1), q0, u);
    T.JoinLeadingBlock(u);
    if (!symm_chol_inverse(T22)) fill_na(T);
    return 0;
  }
  if (!allowDropping) {
    if (dropped) dropped->SetSize(0);
    fill_na(T);
    return s;
  }

  T.SplitLeadingBlock(u);
  double* R = T.data + packed_size(u);
  const int ldr = std::max(q0, 1);
  DblMatrix T21 = dense_view(R, q0, u);
  IntVector perm(q0, thread_temp_allocator());
  if (q0 > 0 && !perm.data) return 0;
  const int c = perm.ZeroDiagRangeFirst(T22, 0, -1);
  T22.PermuteInPlace(perm);
  T21.PermuteRowsInPlace(perm);
  int smallest = q0;
  for (int i = 0; i < c; ++i) smallest = std::min(smallest, perm[i]);
  if (dropped) {
    dropped->SetSize(c);
    for (int i = 0; i < c; ++i) (*dropped)[i] = perm[i] + u + f;
  }
  if (nDroppable > 0 && c > 0 && smallest + u + f < n - nDroppable) {
    fill_na(T);
    return ~smallest;
  }
  for (int i = 0; i < s; ++i) vdset(u, 0.0, R + i, ldr);
  SymmMatrix T11 = leading_packed_view(T.data, u);
  SymmMatrix L22k = trailing_view(T22, s);
  sweep_kept(T11, L22k, R + s, ldr, q0 - s, u);
  T22.FillLeading(s, 0.0);
  T22.FillOffDiagBlock(s, 0.0);
  if (!symm_chol_inverse(L22k)) {
    fill_na(T);
    return s;
  }
  T21.UnpermuteRows(perm);
  T22.Unpermute(perm);
  T.JoinLeadingBlock(u);
  return s;
}
