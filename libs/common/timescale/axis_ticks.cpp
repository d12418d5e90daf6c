/*
 * Picks round tick spacings for a range under a limit on the number of ticks. The linear search
 * finds a power of ten that fits and then tries finer mantissas; the logarithmic one prefers whole
 * decades and falls back to powers of 2, then 4. Results are step indices, not values, and the
 * caller multiplies or raises them itself.
 */
#include "libs/common/timescale/axis_ticks.h"

#include <cmath>

namespace tabrix::scale {

namespace {
double pow10(int q) { return std::pow(10.0, q); }
// x / 10^q, as a multiplication for q <= 0 so that the power stays exact.
double over_power(double x, int q) { return q > 0 ? x / pow10(q) : x * pow10(-q); }
}  // namespace

LinearTicks linear_ticks(int a, double low, double high, bool inner) {
  LinearTicks t;
  if (a == 1 || low == high) return t;
  double r = high - low;
  int shift = 0;
  int q;
  // A range such as -DBL_MAX to DBL_MAX overflows when subtracted, so both ends are scaled down by
  // 1e308 and the exponent gets the 308 back at the end.
  if (std::isfinite(r)) {
    q = static_cast<int>(std::floor(std::log10(r) + 1));
  } else {
    low /= 1e308;
    high /= 1e308;
    q = 1;
    shift = 308;
  }
  // Multiples of s = f * 10^q in the range.
  auto count_at = [&](double f, int e) {
    double lo = over_power(low, e) / f, hi = over_power(high, e) / f;
    return std::floor(hi) - (inner ? std::ceil(lo) : std::floor(lo)) + 1;
  };
  while (count_at(1, q - 1) <= a) --q;
  double p;
  // Stops at the last spacing that still fits. For 0 to 37 with a limit of 10, q is 1: spacing 5
  // gives 8 ticks, 2.5 gives 15, so the mantissa is 0.5.
  if (count_at(0.5, q) > a) p = 1;
  else if (count_at(0.25, q) > a) p = 0.5;
  else if (count_at(0.2, q) > a) p = 0.25;
  else {
    p = 2;
    --q;
  }
  double lo = over_power(low, q) / p, hi = over_power(high, q) / p;
  t.first = inner ? std::ceil(lo) - 1 : std::floor(lo);
  t.count = static_cast<int>(std::floor(hi) - t.first + 1);
  t.mantissa = p;
  t.exponent = q + shift;
  return t;
}

LogTicks log_ticks(int a, double low, double high) {
  LogTicks t;
  if (high < 0) {
    double l = -high;
    high = -low;
    low = l;
  }
  if (a == 1 || low == high) return t;
  int l = static_cast<int>(std::ceil(std::log10(low)));
  int m = static_cast<int>(std::floor(std::log10(high)));
  int decades = m - l + 1;
  // Rounded up, so the decade ticks, one in every k, stay within the limit.
  int k = decades > 0 ? (decades + a - 1) / a : 1;
  t.exponent = l;
  int decade_ticks = decades > 0 ? decades / k : 0;
  if (decade_ticks >= 3) {
    t.step = pow10(k);
    t.first = -1;
    t.count = decade_ticks + 1;
    return t;
  }
  double base = pow10(l);
  int n = 6;
  while (n > -60 && !(std::ldexp(base, n - 1) < low && low <= std::ldexp(base, n))) --n;
  int i = -3;
  while (i < 60 && !(std::ldexp(base, i) <= high && high < std::ldexp(base, i + 1))) ++i;
  if (i < -3) i = -3;
  t.step = 2;
  t.first = n - 1;
  t.count = i - n + 1;
  // Powers of 4 are every second power of 2, hence the halved exponents.
  if (t.count > a) {
    t.step = 4;
    t.first = std::trunc(n / 2.0) - 1;
    t.count = static_cast<int>(std::trunc(i / 2.0) - std::trunc(n / 2.0) + 1);
  }
  t.count += 1;
  return t;
}

}  // namespace tabrix::scale
