// The sweep operator on packed symmetric matrices and its collinearity gate.
#include <cmath>

#include "core/base/error_state.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vector_kernels.h"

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

int SymmMatrix::SweepRange(const IndexRange& r, bool reverse, DblVector* y, double* rss) {
  DblVector work(order, thread_temp_allocator());
  if (order > 0 && !work.data) return 0;
  for (int k = r.first; k <= r.last; k += r.step)
    if (!Sweep(k, work, reverse, y, rss)) return k + 1;
  return 0;
}

int SymmMatrix::SweepTol(const IndexRange& r, bool keepGoing, double tol) {
  DblVector d(order, thread_temp_allocator());
  if (d.data) GetDiag(0, d);
  DblVector work(order, thread_temp_allocator());
  if (order > 0 && (!work.data || !d.data)) return 0;
  int cleared = 0;
  for (int k = r.first; k <= r.last; k += r.step) {
    if (std::fabs((*this)(k, k)) > std::fabs(d[k]) * tol) {
      Sweep(k, work, false, nullptr, nullptr);
      continue;
    }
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
    if (f >= 0) {
      SetError(1348);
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
    rejected = tol * ref[h] > 1.0 / (m * m / f - shh);
  }
  if (rejected) {
    if (zeroRejected) SetRowColValue(k, 0.0);
    return false;
  }
  return Sweep(k, work, false, y, rss);
}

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
