// The sweep operator on packed symmetric matrices and its collinearity gate.
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

// Rank-one form of the sweep: row k is saved in work and cleared, then g*w*w' is added with w[k] =
// -1. That one update yields -1/p on the pivot, e*s(i,k)/p along row k, and s(i,j) -
// s(i,k)*s(j,k)/p elsewhere. Sweeping k = 0 of [4 2; 2 3] gives -0.25, 0.5 and 2; a reverse sweep
// of the matrix brings back 4, 2 and 3. With a zero pivot it returns false after row and column k
// have been cleared, leaving y and rss untouched.
bool SymmMatrix::Sweep(int k, DblVector& work, bool reverse, DblVector* y, double* rss) {
  const int n = order;
  MATRIX_CHECK_INDEX(k, n);
  const double e = reverse ? -1.0 : 1.0;
  double* w = work.data;
  for (int i = 0; i < n; ++i) {
    double& s = (*this)(i, k);
    w[i] = i == k ? s : e * s;
    s = 0.0;
  }
  if (w[k] == 0.0) return false;
  const double g = -1.0 / w[k];
  // The saved pivot is replaced by -1 so that the same update loop also fills row k, which was
  // zeroed above.
  w[k] = -1.0;
  for (int j = 0; j < n; ++j) {
    double* col = data + packed_index(n, j, j);
    const double gw = g * w[j];
    for (int i = j; i < n; ++i) col[i - j] += gw * w[i];
  }
  if (y) {
    const double f = (*y)[k];
    (*y)[k] = 0.0;
    for (int i = 0; i < n; ++i) (*y)[i] += f * g * w[i];
    if (rss) *rss += f * g * f;
  }
  return true;
}

// Returns 0 when each index was swept, or k + 1 for the first zero pivot; the sweeps done before
// it stay in place.
int SymmMatrix::SweepRange(const IndexRange& r, bool reverse, DblVector* y, double* rss) {
  DblVector work(order, thread_temp_allocator());
  if (order > 0 && !work.data) return 0;
  for (int k = r.first; k <= r.last; k += r.step)
    if (!Sweep(k, work, reverse, y, rss)) return k + 1;
  return 0;
}

int SymmMatrix::SweepTol(const IndexRange& r, bool keepGoing, double tol) {
  DblVector d(order, thread_temp_allocator());
  // The diagonal is recorded before any sweep, so each pivot is judged against its original size
  // and not against what earlier sweeps left.
  if (d.data) GetDiag(0, d);
  DblVector work(order, thread_temp_allocator());
  if (order > 0 && (!work.data || !d.data)) return 0;
  int cleared = 0;
  for (int k = r.first; k <= r.last; k += r.step) {
    // The strict comparison turns down a zero pivot even when tol is 0, so the result of Sweep
    // need not be tested. With an original diagonal of 100 and tol 0.01, a remaining pivot of 0.5
    // is refused.
    if (std::fabs((*this)(k, k)) > std::fabs(d[k]) * tol) {
      Sweep(k, work, false, nullptr, nullptr);
      continue;
    }
    // The return value depends on keepGoing: the refused index plus one when stopping, or the
    // number of cleared rows when going on.
    if (!keepGoing) return k + 1;
    SetRowColValue(k, 0.0);
    ++cleared;
  }
  return cleared;
}

bool SymmMatrix::SweepGated(int k, DblVector& work, const DblVector& ref, double tol, bool sweepOut, DblVector* y,
                            double* rss, bool zeroRejected) {
  if (ErrorCode() != 0) return false;
  const double f = (*this)(k, k);
  if (sweepOut) {
    // A swept-in pivot is stored as a negative number, so only an index with a negative diagonal
    // can be swept out.
    if (f >= 0) {
      SetError(kErrStructuralForecastingNot);
      return false;
    }
    return Sweep(k, work, true, y, rss);
  }
  if (f < 0) return false;
  bool rejected = tol * ref[k] > f;
  for (int h = 0; h < order && !rejected; ++h) {
    const double shh = (*this)(h, h);
    if (h == k || !(shh < 0)) continue;
    const double m = (*this)(h, k);
    // Sweeping k would turn shh into shh - m*m/f, and the negated reciprocal of that is what h
    // would have left given the others. With f = 2, m = 0.5 and shh = -0.25 this is 1/0.375 =
    // 2.67. The candidate is refused if it would push any index already swept below its own
    // threshold.
    rejected = tol * ref[h] > 1.0 / (m * m / f - shh);
  }
  if (rejected) {
    if (zeroRejected) SetRowColValue(k, 0.0);
    return false;
  }
  return Sweep(k, work, false, y, rss);
}

// Computes the diagonal and, for a > 0, column 0 as a forward Sweep of a would leave them, without
// changing S.
bool DblVector::SweepPreview(DblVector& col0, const SymmMatrix& S, int a) {
  const double saa = S(a, a);
  if (saa == 0.0) return false;
  for (int j = 0; j < S.order; ++j) {
    const double sja = S(j, a);
    if (j == a) {
      (*this)[j] = -1.0 / saa;
      col0[j] = S(a, 0) / saa;
    } else {
      (*this)[j] = S(j, j) - sja * sja / saa;
      col0[j] = S(j, 0) - S(a, 0) * sja / saa;
    }
  }
  return true;
}

double DblVector::CountEqualAt(const DblVector& v, const IntVector& idx, double value) {
  const bool na = is_na(value);
  double c = 0;
  for (int i = 0; i < idx.count; ++i) {
    const double x = v[idx[i]];
    if (na ? is_na(x) : x == value) c += 1;
  }
  return c;
}

// Brings the first count columns up to date with a trailing block that is already swept, as are
// columns count..t0-1. T then holds a negative inverse, hence the factor -1 in the product. With T
// = -0.25, a border element 2 and a diagonal 3, w is 0.5 and the diagonal becomes 3 - 2*0.5 = 2.
void SymmMatrix::SweepBorder(int count, int a) {
  const int n = order, t0 = n - a;
  SymmMatrix T = *this;  // a view of the trailing a-block (contiguous in packed storage)
  T.data = data + packed_index(n, t0, t0);
  T.order = a;
  DblVector w(a, thread_temp_allocator());
  if (a > 0 && !w.data) return;
  auto tail = [&](int i) { return data + packed_index(n, t0, i); };  // rows t0..n-1 of column i
  for (int i = 0; i < count; ++i) {
    vdset(a, 0.0, w.data, 1);
    cblas_dspmv(CblasColMajor, CblasLower, a, -1.0, T.data, tail(i), 1, 0.0, w.data, 1);
    for (int j = i; j < count; ++j) (*this)(j, i) -= cblas_ddot(a, tail(j), 1, w.data, 1);
    // These columns already hold swept coefficients, so they are multiplied by the unswept tail of
    // column i; that tail may be overwritten only after this loop.
    for (int j = count; j < t0; ++j) (*this)(j, i) -= cblas_ddot(a, tail(j), 1, tail(i), 1);
    cblas_dcopy(a, w.data, 1, tail(i), 1);
  }
}

// Pivots a rectangular matrix on (r, c), carrying u along as an extra row and v as an extra
// column. Both are updated first because they need the old row r and column c. The reverse flag
// only flips the signs of row r and column c away from the pivot.
bool DblMatrix::SweepPivot(int r, int c, bool reverse, DblVector* u, DblVector* v) {
  const double p = (*this)(r, c);
  if (p == 0.0) return false;
  const double e = reverse ? -1.0 : 1.0, d = 1.0 / p;
  if (u) {
    const double uc = (*u)[c];
    for (int j = 0; j < cols; ++j) (*u)[j] -= d * uc * (*this)(r, j);
    (*u)[c] = e * d * uc;
  }
  if (v) {
    const double vr = (*v)[r];
    for (int i = 0; i < rows; ++i) (*v)[i] -= d * vr * (*this)(i, c);
    (*v)[r] = -e * d * vr;
  }
  double* colc = data + static_cast<long>(c) * ld;
  for (int i = 0; i < rows; ++i) colc[i] *= e * d;
  for (int j = 0; j < cols; ++j) {
    if (j == c) continue;
    double* colj = data + static_cast<long>(j) * ld;
    const double a = -e * colj[r];
    for (int i = 0; i < rows; ++i) colj[i] += a * colc[i];
    // The loop above has also altered row r, so its final value is set here from the multiplier
    // saved beforehand.
    colj[r] = a * d;
  }
  colc[r] = d;
  return true;
}
