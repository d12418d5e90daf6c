/*
 * Computes Givens and hyperbolic rotation coefficients and floors numbers to decimal digits.
 */
#include "core/matrix/small_numeric.h"

#include <cmath>

#include "core/matrix/number_format.h"
#include "core/matrix/blas.h"
#include "core/matrix/na.h"

double givens_nonneg(double* a, double* b, double* c, double* s) {
  cblas_drotg(a, b, c, s);
  // Flipping r, c and s together keeps c * a + s * b = r true.
  if (*a < 0) {
    *a = -*a;
    *c = -*c;
    *s = -*s;
  }
  return *a;
}

void hyperbolic_rotation(double* c, double* s, const double* p, const double* q) {
  if (*q == 0) {
    *c = 1;
    *s = 0;
  } else if (std::fabs(*p) > std::fabs(*q)) {
    // Dividing by the larger value keeps |t| below 1: p = 5, q = 3 gives t = 0.6, f = 0.8, c =
    // 1.25, s = 0.75.
    const double t = *q / *p, f = std::sqrt(1 - t * t);
    *c = 1 / f;
    *s = t / f;
  } else if (std::fabs(*p) < std::fabs(*q)) {
    const double t = *p / *q, f = std::sqrt(1 - t * t);
    *s = 1 / f;
    *c = t / f;
  } else {
    *c = 0;
    *s = 0;
  }
}

double floor_digits(double x, int d) {
  if (d == 0) return std::floor(x);
  // 1234.5 with d = -2 becomes 12.345, then 12, then 1200.
  return pow10_scale(std::floor(pow10_scale(x, d)), -d);
}

double floor_digits_na(double x, double d) {
  if (is_na(x) || is_na(d)) return na_value();
  return floor_digits(x, static_cast<int>(std::floor(d)));
}
