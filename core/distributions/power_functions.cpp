/*
 * Computes powers minus one, log(1 - e^x) and the Box-Cox transform with its inverse. Near a base
 * of 1 the power functions sum a binomial series, because subtracting 1 from a rounded power would
 * lose digits; elsewhere they use the direct formula.
 */
#include "core/distributions/power_functions.h"

#include <cmath>

#include "core/errors/math_errors.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/special_kernels.h"

namespace {

// The binomial series (1 + e)^c - 1 = sum_k C(c, k) e^k from its first term d = c e, summed
// until a term no longer changes the sum.
double binomial_series_m1(double d, double c, double e) {
  double s = 0.0;
  for (int k = 2; k < 10000; k++) {
    const double next = s + d;
    if (next == s) break;
    s = next;
    // Turns term k - 1 into term k. For e = 0.1, c = 2 the terms are 0.2 and 0.01, then zero,
    // giving 0.21.
    d = d * (c - k + 1) * e / k;
  }
  return s;
}

}  // namespace

double powm1(double a, double b) {
  if (IsNA(a) || IsNA(b)) return dNA;
  if (std::fabs(a - 1.0) <= 0.9 && std::fabs((a - 1.0) * b) <= 0.2)
    return binomial_series_m1((a - 1.0) * b, b, a - 1.0);
  return checked_pow(a, b) - 1.0;
}

double pow1pm1(double a, double b) {
  if (IsNA(a) || IsNA(b)) return dNA;
  if (std::fabs(a) <= 1.0 && std::fabs(b) * std::fabs(a) <= 5.0) return binomial_series_m1(a * b, b, a);
  return checked_pow(a + 1.0, b) - 1.0;
}

double pow_ratio_m1(double a, double b, double c) {
  if (IsNA(a) || IsNA(b) || IsNA(c)) return dNA;
  const double e = a / b - 1.0;
  // The series is left when the ratio is far from 1 or the exponent is too large for it.
  if (std::fabs(e) > 0.9 || (a > b && std::fabs(e * c) > 5.0) ||
      (a < b && std::pow(std::fabs(c), 0.75) * std::fabs(e) > 0.38))
    return checked_pow(a / b, c) - 1.0;
  return binomial_series_m1((a - b) * c / b, c, (a - b) / b);
}

double log1mexp(double x) {
  if (IsNA(x) || x >= 0.0) return dNA;
  // Switches at -ln 2, where e^x = 1/2: below it e^x is small and suits log1p, above it 1 - e^x is
  // small and suits expm1.
  if (x < -0.6931471805599453) return log1p_series(-std::exp(x));
  return std::log(-std::expm1(x));
}

double box_cox(double x, double lambda) {
  // The limit of the general formula as lambda tends to 0, which would otherwise divide by zero.
  if (lambda == 0.0) return std::log(x);
  return (std::pow(x, lambda) - 1.0) / lambda;
}

double box_cox_inverse(double y, double lambda) {
  if (lambda == 0.0) return std::exp(y);
  return std::pow(1.0 + lambda * y, 1.0 / lambda);
}
