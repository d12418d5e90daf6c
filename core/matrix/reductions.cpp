/*
 * Computes sums, means, variances, covariances, moments, extremes and scaled products over strided
 * arrays, many of them through an optional index list that value_at resolves. Mean-based results
 * take two passes: a provisional mean first, then deviations from it whose leftover sum corrects
 * the rounding. Missing-value tests differ by routine, and so do position bases: some extremes
 * count from 1, others from 0. No state is kept between calls, but summation order matters, since
 * it fixes the last bits.
 */
#include "core/matrix/reductions.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/index_check.h"
#include "core/matrix/na.h"

namespace {

// idx picks logical elements and incx then scales them: an entry of 4 with incx 3 reads x[12].
inline double value_at(const double* x, int incx, const int* idx, int idxinc, int i) {
  if (!idx) return x[static_cast<long>(i) * incx];
  const int k = idx[static_cast<long>(i) * idxinc];
  MATRIX_CHECK_OFFSET(k);
  return x[static_cast<long>(k) * incx];
}

// Two running sums take alternate terms; for n = 5 the result is (t1 + t3) + (t0 + t2 + t4).
// Another grouping could change the last bits. n <= 0 gives 0.
template <class T, class F>
T paired_sum(int n, F term) {
  T even = 0, odd = 0;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    even += term(i);
    odd += term(i + 1);
  }
  if (i < n) even += term(i);
  return odd + even;
}

// Sum (or sum of squares) of a selection, with the order rules of the family.
double selection_sum(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count,
                     bool squares) {
  auto term = [&](int i) {
    const double v = value_at(x, incx, idx, idxinc, i);
    return squares ? v * v : v;
  };
  if (n <= 0) {
    if (count) *count = 0;
    return 0.0;
  }
  if (skip) {
    double s = 0.0;
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const double v = value_at(x, incx, idx, idxinc, i);
      // is_na covers infinities too, so skip leaves them out of the sum and the count.
      if (is_na(v)) continue;
      s += squares ? v * v : v;
      ++m;
    }
    if (count) *count = m;
    return s;
  }
  if (count) *count = n;
  // Indexed data with a stride other than 1 is added strictly in order, so equal values may give a
  // sum that differs in the last bits.
  if (!idx || incx == 1) return paired_sum<double>(n, term);
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += term(i);
  return s;
}

// Two-pass mean and sum of squared deviations over the used values.
struct MeanSS {
  int m = 0;
  double mean = 0.0;
  double ss = 0.0;
};

// The first pass gives the provisional mean a, the second measures deviations from it.
// plainFirstPass ignores idx and skip, so it is valid only without a list and without skipping.
// With no used value inv is infinite and the mean becomes NaN.
MeanSS two_pass(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, bool plainFirstPass) {
  MeanSS r;
  double s = 0.0;
  if (plainFirstPass) {
    s = paired_sum<double>(n, [&](int i) { return x[static_cast<long>(i) * incx]; });
    r.m = n > 0 ? n : 0;
  } else {
    for (int i = 0; i < n; ++i) {
      const double v = value_at(x, incx, idx, idxinc, i);
      if (skip && is_na(v)) continue;
      s += v;
      ++r.m;
    }
  }
  const double inv = 1.0 / r.m;
  const double a = s * inv;
  double D = 0.0, Q = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = value_at(x, incx, idx, idxinc, i);
    if (skip && is_na(v)) continue;
    const double d = v - a;
    D += d;
    Q += d * d;
  }
  // In exact arithmetic D is 0; what rounding leaves in it corrects both the mean and ss. For 1,
  // 2, 6: a = 3, D = 0, Q = 4 + 1 + 9 = 14.
  r.mean = a + D * inv;
  const double dm = D / r.m;
  r.ss = Q - dm * dm * r.m;
  return r;
}

// cnt changes the meaning of the result: with it the caller gets the undivided sum of squares plus
// the count, without it the variance with divisor m - 1.
double variance_result(const MeanSS& r, double* cnt) {
  if (cnt) {
    *cnt = r.m;
    return r.ss;
  }
  // One value has no variance; zero values give the NaN of 0/0 as NA as well.
  if (r.m < 2) return na_value();
  return r.ss / (r.m - 1);
}

// Returns a 1-based position, 0 for empty input. The strict comparison keeps the first of equal
// values, and a NaN in first place wins because comparisons with it are false.
template <class T, class Better>
int first_extreme(int n, const T* x, int inc, Better better) {
  if (n <= 0) return 0;
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (better(x[static_cast<long>(i) * inc], x[static_cast<long>(best) * inc])) best = i;
  return best + 1;
}

// Returns a 0-based position within the selection, not an offset into x, and -1 when nothing
// qualifies.
template <class Better>
int index_of_extreme(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count,
                     Better better) {
  if (n <= 0) {
    if (count) *count = 0;
    return -1;
  }
  if (!skip) {
    int best = 0;
    double bv = value_at(x, incx, idx, idxinc, 0);
    for (int i = 1; i < n; ++i) {
      const double v = value_at(x, incx, idx, idxinc, i);
      if (better(v, bv)) {
        bv = v;
        best = i;
      }
    }
    if (count) *count = n;
    return best;
  }
  int best = -1, m = 0;
  double bv = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = value_at(x, incx, idx, idxinc, i);
    // Only NaNs are passed over here, unlike the is_na skips of the sums: an infinity can be the
    // extreme.
    if (is_nan_value(v)) continue;
    ++m;
    if (best < 0 || better(v, bv)) {
      bv = v;
      best = i;
    }
  }
  if (count) *count = m;
  return best;
}

}  // namespace

double vdsum(int n, const double* x, int inc) {
  return n <= 0 ? 0.0 : paired_sum<double>(n, [&](int i) { return x[static_cast<long>(i) * inc]; });
}

double vdsumsq(int n, const double* x, int inc) {
  return n <= 0 ? 0.0 : paired_sum<double>(n, [&](int i) {
    const double v = x[static_cast<long>(i) * inc];
    return v * v;
  });
}

// Unsigned terms make overflow wrap, which signed ints leave undefined: 2147483647 and 1 sum to
// -2147483648.
int visum(int n, const int* x, int inc) {
  if (n <= 0) return 0;
  // 32-bit wrapping sum.
  const uint32_t s = paired_sum<uint32_t>(n, [&](int i) { return static_cast<uint32_t>(x[static_cast<long>(i) * inc]); });
  return static_cast<int>(s);
}

double vdsumx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count) {
  return selection_sum(n, x, incx, idx, idxinc, skip, count, false);
}

double vdsumsqx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count) {
  return selection_sum(n, x, incx, idx, idxinc, skip, count, true);
}

int vdnobsx(int n, const double* x, int incx, const int* idx, int idxinc) {
  if (n <= 0) return n;
  int missing = 0;
  for (int i = 0; i < n; ++i) missing += is_na(value_at(x, incx, idx, idxinc, i)) ? 1 : 0;
  return n - missing;
}

double vdmeanx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count) {
  const MeanSS r = two_pass(n, x, incx, idx, idxinc, skip, false);
  if (count) *count = r.m;
  return r.mean;
}

double vdvar(int n, const double* x, int inc, double* cnt, double* mean) {
  const MeanSS r = two_pass(n, x, inc, nullptr, 1, false, true);
  if (mean) *mean = r.mean;
  return variance_result(r, cnt);
}

double vdvarx(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count, double* cnt,
              double* mean) {
  const MeanSS r = two_pass(n, x, incx, idx, idxinc, skip, false);
  if (count) *count = r.m;
  if (mean) *mean = r.mean;
  return variance_result(r, cnt);
}

double vdcov(int n, const double* x, int incx, const double* y, int incy, const int* idx, int idxinc, bool skip,
             double* cnt, double* meanx, double* meany) {
  // A pair counts only when both sides are usable, so x and y share the same m. The test is the
  // exact NA pattern: other NaNs stay in and turn the result into NaN.
  auto used = [&](int i) {
    return !skip || (!is_na_exact(value_at(x, incx, idx, idxinc, i)) && !is_na_exact(value_at(y, incy, idx, idxinc, i)));
  };
  double sx = 0.0, sy = 0.0;
  int m = 0;
  if (skip) {
    for (int i = 0; i < n; ++i) {
      if (!used(i)) continue;
      sx += value_at(x, incx, idx, idxinc, i);
      sy += value_at(y, incy, idx, idxinc, i);
      ++m;
    }
  } else {
    sx = vdsumx(n, x, incx, idx, idxinc, false, nullptr);
    sy = vdsumx(n, y, incy, idx, idxinc, false, nullptr);
    m = n > 0 ? n : 0;
  }
  const double inv = 1.0 / m;
  const double ax = sx * inv, ay = sy * inv;
  double Dx = 0.0, Dy = 0.0, C = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!used(i)) continue;
    const double dx = value_at(x, incx, idx, idxinc, i) - ax;
    const double dy = value_at(y, incy, idx, idxinc, i) - ay;
    Dx += dx;
    Dy += dy;
    C += dx * dy;
  }
  if (meanx) *meanx = ax + Dx / m;
  if (meany) *meany = ay + Dy / m;
  // Removes the product of the leftover means. For x = 1, 2, 3 and y = 2, 4, 9 the deviations give
  // C = 3 + 0 + 4 = 7, so the covariance is 3.5.
  const double S = C - (Dx / m) * m * (Dy / m);
  if (cnt) {
    *cnt = m;
    return S;
  }
  if (m < 2) return na_value();
  return S / (m - 1);
}

int vdimax(int n, const double* x, int inc) { return first_extreme(n, x, inc, [](double a, double b) { return a > b; }); }
int vdimin(int n, const double* x, int inc) { return first_extreme(n, x, inc, [](double a, double b) { return a < b; }); }
int viimax(int n, const int* x, int inc) { return first_extreme(n, x, inc, [](int a, int b) { return a > b; }); }
int viimin(int n, const int* x, int inc) { return first_extreme(n, x, inc, [](int a, int b) { return a < b; }); }

int IndexOfMax(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count) {
  return index_of_extreme(n, x, incx, idx, idxinc, skip, count, [](double a, double b) { return a > b; });
}

int IndexOfMin(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, int* count) {
  return index_of_extreme(n, x, incx, idx, idxinc, skip, count, [](double a, double b) { return a < b; });
}

double vdsumabsw(int n, const double* x, int incx, const double* y, int incy) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += std::fabs(x[static_cast<long>(i) * incx]) * y[static_cast<long>(i) * incy];
  return s;
}

double vdsumsqw(int n, const double* x, int incx, const double* y, int incy) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = x[static_cast<long>(i) * incx];
    s += v * y[static_cast<long>(i) * incy] * v;
  }
  return s;
}

double vdlinfit(int n, const double* x, int incx, const double* y, int incy, const int* idx, int idxinc, bool skip,
                double* intercept) {
  auto used = [&](int i) {
    return !skip || (!is_na_exact(value_at(x, incx, idx, idxinc, i)) && !is_na_exact(value_at(y, incy, idx, idxinc, i)));
  };
  double sx = 0.0, sy = 0.0;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (!used(i)) continue;
    sx += value_at(x, incx, idx, idxinc, i);
    sy += value_at(y, incy, idx, idxinc, i);
    ++m;
  }
  const double inv = 1.0 / m;
  const double ax = sx * inv, ay = sy * inv;
  double Dx = 0.0, Dy = 0.0, C = 0.0, Q = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!used(i)) continue;
    const double dx = value_at(x, incx, idx, idxinc, i) - ax, dy = value_at(y, incy, idx, idxinc, i) - ay;
    Dx += dx;
    Dy += dy;
    C += dx * dy;
    Q += dx * dx;
  }
  const double dbar = Dx / m;
  // With x = 1, 2, 3 and y = 2, 4, 9 the slope is 7 / 2 = 3.5 and the intercept 5 - 2 * 3.5 = -2.
  // A zero spread in x makes this a division by zero.
  const double slope = (C - (Dy / m) * (dbar * m)) / (Q - dbar * (dbar * m));
  if (intercept) *intercept = (ay + Dy / m) - (ax + dbar) * slope;
  return slope;
}

double vdmoments(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, bool unbiased, int* count,
                 double* mean, double* var, double* skew) {
  double s = 0.0;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const double v = value_at(x, incx, idx, idxinc, i);
    if (skip && is_na(v)) continue;
    s += v;
    ++m;
  }
  const double a = s / m;
  double D = 0, S2 = 0, S3 = 0, S4 = 0;
  if (m > 0 && n > 0) {
    for (int i = 0; i < n; ++i) {
      const double v = value_at(x, incx, idx, idxinc, i);
      if (skip && is_na(v)) continue;
      const double d = v - a, d2 = d * d;
      D += d;
      S2 += d2;
      S3 += d2 * d;
      S4 += d2 * d2;
    }
  }
  const double delta = D / m;
  // The sums were taken about a; delta shifts them to the corrected mean, lowest order first,
  // because M3 needs SS and m4 needs both.
  const double SS = S2 - m * delta * delta;
  const double v = SS / m;
  const double M3 = S3 - (3 * SS + m * delta * delta) * delta;
  const double m3 = M3 / m;
  const double m4 = (S4 - (6 * delta * delta * SS + 4 * delta * M3 + m * delta * delta * delta * delta)) / m;
  double variance, sk, kurt;
  if (!unbiased) {
    variance = v;
    // For 0, 0, 3 variance and m3 are both 2, so sk is about 0.707; kurt is 6 / 4 = 1.5, with no 3
    // subtracted as in the unbiased branch.
    sk = m3 / (std::sqrt(variance) * variance);
    kurt = m4;
    if (variance != 0.0) kurt /= variance * variance;
  } else {
    variance = SS / (m - 1);
    // The unbiased forms need at least 3 used values for the skewness and 4 for the kurtosis,
    // since dm - 2 and dm - 3 are divisors.
    const double dm = m;
    sk = m3 * dm * dm / ((dm - 1) * (dm - 2)) / (std::sqrt(variance) * variance);
    kurt = (m4 * (dm + 1) / (dm - 1) - 3 * v * v) * (dm / (dm - 2)) * dm / (dm - 3);
    if (variance != 0.0) kurt /= variance * variance;
  }
  // Zero variance would leave 0 / 0 in sk, so NA replaces it; the kurtosis then stays undivided.
  if (variance == 0.0) sk = na_value();
  if (count) *count = m;
  if (mean) *mean = a + delta;
  if (var) *var = variance;
  if (skew) *skew = sk;
  return kurt;
}

double vdskew(int n, const double* x, int incx, const int* idx, int idxinc, bool skip, bool unbiased, int* count,
              double* mean, double* var) {
  double sk = 0.0;
  vdmoments(n, x, incx, idx, idxinc, skip, unbiased, count, mean, var, &sk);
  return sk;
}

int vdiamaxx(int n, const double* x, int incx, const int* idx, int idxinc) {
  if (n <= 0) return -1;
  int best = 0;
  double bv = std::fabs(value_at(x, incx, idx, idxinc, 0));
  for (int i = 1; i < n; ++i)
    if (const double v = std::fabs(value_at(x, incx, idx, idxinc, i)); v > bv) {
      bv = v;
      best = i;
    }
  return best;
}

int vdiaminx(int n, const double* x, int incx, const int* idx, int idxinc) {
  if (n <= 0) return -1;
  int best = 0;
  double bv = std::fabs(value_at(x, incx, idx, idxinc, 0));
  for (int i = 1; i < n; ++i)
    if (const double v = std::fabs(value_at(x, incx, idx, idxinc, i)); v < bv) {
      bv = v;
      best = i;
    }
  return best;
}

// Euclidean norm of the terms x * y^p. scale holds the largest term so far and scale^2 * ssq the
// sum of squares, so no raw term is squared and overflows. Terms 3 and 4: ssq = 1, then 0.5625 +
// 1, giving 4 * 1.25 = 5.
double vdnrm2mulpow(int n, const double* x, int incx, const double* y, int incy, double p) {
  double scale = 0.0, ssq = 0.0;
  for (int i = 0; i < n; ++i) {
    const double xi = x[static_cast<long>(i) * incx], yi = y[static_cast<long>(i) * incy];
    double t;
    if (p == 1.0) t = std::fabs(xi * yi);
    else if (p == -1.0) t = std::fabs(xi / yi);
    else if (p == 0.5) t = std::fabs(std::sqrt(yi) * xi);
    else if (p == -0.5) t = std::fabs(xi / std::sqrt(yi));
    else t = std::fabs(std::pow(yi, p) * xi);
    // A zero adds nothing, and while scale is still 0 it would produce infinity times 0.
    if (t == 0.0) continue;
    if (scale >= t) {
      const double r = t * (1.0 / scale);
      ssq += r * r;
    } else {
      const double r = scale / t;
      ssq = ssq * r * r + 1.0;
      scale = t;
    }
    // Stopping here keeps an infinity: a second one would compute infinity times 0 and turn the
    // result into NaN.
    if (!std::isfinite(t)) return std::sqrt(ssq) * t;
  }
  return scale * std::sqrt(ssq);
}

// Splits the product into a mantissa, which is also the return value, and a power of two, so it
// can exceed the range of a double. The stride changes by incstep after each element: inc 5 and
// incstep -1 visit offsets 0, 5, 9, 12.
double vdprodexp(int n, const double* x, int inc, int incstep, double* mant, int* exp) {
  double result = 1.0;
  int e = 0, c = 32, done = 0;
  long offset = 0, step = inc;
  // Offsets of the elements, visited in order.
  auto advance = [&](int count) {
    for (int j = 0; j < count; ++j) {
      offset += step;
      step += incstep;
    }
  };
  while (done < n) {
    const int len = std::min(c, n - done);
    double P = 1.0;
    long o = offset, st = step;
    for (int j = 0; j < len; ++j) {
      P *= x[o];
      o += st;
      st += incstep;
    }
    if (std::isnormal(P)) {
      int pe;
      const double f = std::frexp(P, &pe);  // P = f * 2^pe, 0.5 <= |f| < 1
      result *= f * 2.0;                    // the mantissa with its exponent field set to 1023
      e += pe - 1;
      // 1.5 * 1.8 = 2.7 becomes 1.35 with the exponent one higher.
      if (result > 2.0 || result < -2.0) {
        e += 1;
        result *= 0.5;
      }
      advance(len);
      done += len;
    } else if (c == 1) {
      e = 0;
      result *= P;
      advance(1);
      done += 1;
    } else {
      // The same elements are tried again in half the length, as offset and step have not moved:
      // 32 values of 1e20 overflow, as do 16, but 8 give 1e160. The length does not grow again.
      c /= 2;
    }
  }
  if (mant) *mant = result;
  if (exp) *exp = e;
  return result;
}
