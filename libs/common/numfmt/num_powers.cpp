// Decimal powers, exponents and the decimal mantissa of the number engine.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "libs/common/numfmt/num_format.h"
#include "libs/common/numfmt/num_tables.h"

namespace tabrix::common {

using numfmt_detail::tables;

double pow10(int n) {
  const unsigned a = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  if (a >= 512) return n < 0 ? 0.0 : HUGE_VAL;
  const auto& t = tables();
  double r = t.pow10[a % 16];
  const unsigned q = a / 16;
  for (int bit = 0; bit < 5; ++bit)
    if (q & (1u << bit)) r *= t.binary[bit];
  return n < 0 ? 1.0 / r : r;
}

double pow10_scale(double x, int n) {
  if (n == 0 || !std::isfinite(x)) return x;
  const auto& t = tables();
  // Beyond the table the excess goes in steps of 1e308; the value is infinite or zero long
  // before the step count matters.
  while (n > 308 && std::isfinite(x) && x != 0.0) x *= t.e308, n -= 308;
  while (n < -308 && x != 0.0) x /= t.e308, n += 308;
  if (n > 308 || n < -308) return x;
  return n >= 0 ? x * t.pow10[n] : x / t.pow10[-n];
}

namespace {

int binary_exponent(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return static_cast<int>((u >> 52) & 0x7FF) - 1023;
}

// floor(log10 |x|) for finite non-zero x, from the binary exponent and checked both ways.
int exact_decimal_exponent(double ax) {
  int e = std::fpclassify(ax) == FP_SUBNORMAL ? static_cast<int>(std::floor(std::log10(ax)))
                                              : static_cast<int>(std::floor(binary_exponent(ax) * 0.30103));
  for (int k = 0; k < 2; ++k) {
    if (e + 1 <= 308 && ax >= pow10_scale(1.0, e + 1)) ++e;
    else if (ax < pow10_scale(1.0, e)) --e;
  }
  return e;
}

}  // namespace

int decimal_exponent(double x) {
  if (!std::isfinite(x)) return 309;
  if (x == 0.0) return -309;
  return exact_decimal_exponent(std::fabs(x));
}

bool decimal_normalize(double* mantissa, int* count, double x, int digits) {
  if (!std::isfinite(x)) {
    *mantissa = x;
    *count = 1;
    return true;
  }
  if (x == 0.0) {
    *mantissa = 0.0;
    *count = 0;
    return false;
  }
  const double ax = std::fabs(x);
  int e = exact_decimal_exponent(ax);
  double m = pow10_scale(ax, digits - e - 1);
  const double top = pow10(digits);
  if (m >= top) {
    ++e;
    m = pow10_scale(ax, digits - e - 1);
  } else if (m < top / 10) {
    --e;
    m = pow10_scale(ax, digits - e - 1);
  }
  if (m >= top) m = std::nextafter(top, 0.0);
  *mantissa = x < 0 ? -m : m;
  *count = e + 1;
  return false;
}

}  // namespace tabrix::common
