/*
 * Computes the gamma and beta families: logarithms, derivatives, factorials, binomial
 * coefficients, and the incomplete beta function with its inverse. Helpers that avoid cancellation
 * near zero feed Chebyshev and asymptotic forms of log-gamma. The beta functions and large
 * factorials work with log_gamma and return to the plain scale at the end, so that intermediate
 * values don't overflow. Failures travel as NA together with the shared error state, so a nested
 * result must be tested before it is used. The inverse evaluates beta_inc repeatedly, then checks
 * and if needed refines the answer on a log scale.
 */
#include "core/distributions/gamma_beta.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/math_errors.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/special_kernels.h"

namespace {
constexpr double kLnSqrt2Pi = 0.9189385332046728;
constexpr double kSqrt2Pi = 2.5066282746310007;
constexpr double kSqrtPi = 1.772453850905516;
constexpr double kPi = 3.141592653589793;
constexpr double kDwarf307 = 2.2250738585072014e-307;
constexpr double kDblMin = 2.2250738585072014e-308;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Logarithm and exponential helpers

double log1p_rational(double x) {
  if (IsNA(x)) return x;
  if (std::fabs(x) > 0.375) return std::log(x + 1.0);
  // Uses ln(1 + x) = 2 atanh(t) with t = x/(x + 2), so the digits of a small x are not lost in a
  // sum with 1. num/den is a rational fit in t squared: x = 0.1 gives t = 0.047619 and a result of
  // about 0.09531.
  const double t = x / (x + 2.0), s = t * t;
  const double num = ((0.405303492862024 - 0.0178874546012214 * s) * s - 1.29418923021993) * s + 1.0;
  const double den = ((0.747811014037616 - 0.0845104217945565 * s) * s - 1.62752256355323) * s + 1.0;
  return 2.0 * t * num / den;
}

// Repairs the rounding made by forming x + 1. With r as first estimate, t = (e^r - 1 - x)/e^r
// measures its error; the exact answer is r + ln(1 - t), which the last expression approximates by
// a rational correction.
double log1p_refined(double x) {
  const double r = std::log(x + 1.0);
  if (x > -0.2928 && x < 0.4142) {
    const double s = expm1_ratio(r, kDblEpsilon);
    const double t = (s * r - x) / (s * r + 1.0);
    return r - (6.0 - t) * t / (6.0 - 4.0 * t);
  }
  return r;
}

// Near zero this uses e^x - 1 = 2 sinh(x/2) e^(x/2), which avoids subtracting nearly equal
// numbers. The limit at zero is 1.
double expm1_ratio(double x, double eps) {
  if (x == 0.0) return 1.0;
  if (x < -0.69 || x > 0.4) return (std::exp(x) - 1.0) / x;
  const double h = x / 2.0;
  return sinh_series(h, eps) * std::exp(h) / h;
}

double expm1mx_ratio(double x, double eps) {
  if (x == 0.0) return 1.0;
  const double half_sq = x * x / 2.0;
  if (std::fabs(x) > 0.9) return (std::exp(x) - 1.0 - x) / half_sq;
  const double s = sinh_series(x / 2.0, eps);
  return (2.0 * s * std::sqrt(1.0 + s * s) - x + 2.0 * s * s) / half_sq;
}

double sinh_series(double x, double eps) {
  if (x == 0.0) return 0.0;
  const double ax = std::fabs(x);
  if (ax < 0.12) {
    const double e = eps * 0.1, x2 = x * x;
    double y = 1.0, t = 1.0, u = 0.0;
    // u runs through 6, 20, 42, that is 2k(2k + 1), so t takes the Taylor terms x^2/6, x^4/120 and
    // so on. y starts at 1, which makes eps a relative tolerance.
    for (int k = 1; t > e; k++) {  // terms fall by at least x^2/6 < 0.0024 each step
      u += 8.0 * k - 2.0;
      t *= x2 / u;
      y += t;
    }
    return x * y;
  }
  if (ax < 0.36) {
    // Applies sinh 3v = 3 sinh v + 4 sinh^3 v. As |x| < 0.36, x/3 falls in the series range and
    // the recursion goes one level deep.
    const double s = sinh_series(x / 3.0, eps);
    return s * (4.0 * s * s + 3.0);
  }
  return (std::exp(x) - std::exp(-x)) / 2.0;
}

// Clenshaw's backward recurrence for a Chebyshev sum whose first coefficient counts half. n is the
// highest index, not the count, so the 26-entry table is called with 25. t is expected in [-1, 1].
double cheb_sum(int n, double t, const double* c) {
  if (n == 0) return c[0] / 2.0;
  if (n == 1) return c[0] / 2.0 + c[1] * t;
  const double tx = t + t;
  double b1 = 0.0, b2 = 0.0;
  for (int k = n; k >= 1; k--) {
    const double b = c[k] + tx * b1 - b2;
    b2 = b1;
    b1 = b;
  }
  return c[0] / 2.0 - b2 + b1 * t;
}

// ---------------------------------------------------------------------------------------------
// Log-gamma

double lgamma1p_ratio(double x) {
  static const double L[26] = {
      -0.9828307860587743,    0.07611416167043585,   -0.008432324965932778,
      0.001079493726328608,   -0.00014900748003692966, 2.151239988855679e-05,
      -3.19793298608622e-06,  4.8516930121399e-07,   -7.471487821163e-08,
      1.163829670017e-08,     -1.82940043712e-09,    2.8969180607e-10,
      -4.615701406e-11,       7.39281023e-12,        -1.189428e-12,
      1.9212069e-13,          -3.113976e-14,         5.06284e-15,
      -8.2542e-16,            1.3491e-16,            -2.21e-17,
      3.63e-18,               -6e-19,                9.8e-20,
      -2e-20,                 3e-21};
  // The value is ln Gamma(1 + x) / (x (1 - x)), which divides out the zeros at 0 and 1. The two
  // constants below are its limits there, where the quotient would be 0/0. Other arguments outside
  // [0, 1) are moved toward it one unit at a time by the recurrence of Gamma until the Chebyshev
  // fit applies.
  if (x < -1.0) return kDistGiant;
  if (std::fabs(x) <= kDwarf307) return -0.5772156649015329;
  if (std::fabs(x - 1.0) <= kDblEpsilon) return -0.42278433509846713;
  if (x < 0.0) return -(log1p_refined(x) + x * (x + 1.0) * lgamma1p_ratio(x + 1.0)) / ((1.0 - x) * x);
  if (x < 1.0) return cheb_sum(25, 2.0 * x - 1.0, L);
  const double e = x < 1.5 ? log1p_refined(x - 1.0) : std::log(x);
  return (e + (2.0 - x) * (x - 1.0) * lgamma1p_ratio(x - 1.0)) / ((1.0 - x) * x);
}

// Gives g in 1/Gamma(1 + x) = 1 + x(x - 1) g(x), which lngam1 turns into ln Gamma(1 + x). The
// table fits x in [0, 1]; a negative x is stepped up by one through the recurrence of Gamma.
double gamma_aux(double x) {
  // Gil, Segura and Temme, "GammaCHI" / incomplete gamma ratios (2012): auxgam.
  static const double A[18] = {
      -1.013609258009865776949,  0.784903531024782283535e-1, 0.67588668743258315530e-2,
      -0.12790434869623468120e-2, 0.462939838642739585e-4,   0.43381681744740352e-5,
      -0.5326872422618006e-6,    0.172233457410539e-7,       0.8300542107118e-9,
      -0.10553994239968e-9,      0.39415842851e-11,          0.362068537e-13,
      -0.107440229e-13,          0.5000413e-15,              -0.62452e-17,
      -0.5185e-18,               0.347e-19,                  -0.9e-21};
  if (x < 0.0) return -(1.0 + (1.0 + x) * (1.0 + x) * gamma_aux(1.0 + x)) / (1.0 - x);
  return cheb_sum(17, 2.0 * x - 1.0, A);
}

double lngam1(double x) { return -log1p_refined(gamma_aux(x) * (x - 1.0) * x); }

// The correction that completes Stirling's formula for ln Gamma(x), about 1/(12x) for large x. It
// needs x >= 3: the Chebyshev argument 18/x^2 - 1 is 1 at x = 3 and would leave [-1, 1] below
// that.
double stirling_rem(double x) {
  static const double S[18] = {
      1.996379051590076518221, -0.17971032528832887213e-2, 0.131292857963846713e-4,
      -0.2340875228178749e-6,  0.72291210671127e-8,        -0.3280997607821e-9,
      0.198750709010e-10,      -0.15092141830e-11,         0.1375340084e-12,
      -0.145728923e-13,        0.17532367e-14,             -0.2351465e-15,
      0.346551e-16,            -0.55471e-17,               0.9548e-18,
      -0.1748e-18,             0.332e-19,                  -0.58e-20};
  const double d = 1.0 / (x * x);
  if (x < 12.0) return cheb_sum(17, 18.0 * d - 1.0, S) / (12.0 * x);
  if (x < 1000.0) {
    const double num = (((((0.000250505279903 * d - 0.00033543297638406) * d +
                           0.0006099292666946337) * d - 0.0025328157302663564) * d +
                         0.08247596616699963) * d + 0.025721014990011306);
    return num / ((d + 0.30865217988013566) * x);
  }
  return (((1.0 / 1260.0 - d / 1680.0) * d - 1.0 / 360.0) * d + 1.0 / 12.0) / x;
}

// Below 3 the ranges are built so that the zeros at 1 and 2 appear as explicit factors, which
// keeps relative accuracy near them. For x = 2.5 the sum is ln Gamma(1.5), about -0.1208, plus ln
// 1.5, about 0.4055, giving 0.2847.
double log_gamma_body(double x) {
  if (x >= 3.0) return (x - 0.5) * std::log(x) - x + kLnSqrt2Pi + stirling_rem(x);
  if (x >= 2.0) return lgamma1p_ratio(x - 2.0) * (3.0 - x) * (x - 2.0) + log1p_refined(x - 2.0);
  if (x >= 1.0) return lgamma1p_ratio(x - 1.0) * (2.0 - x) * (x - 1.0);
  if (x > 0.5) return lgamma1p_ratio(x) * (1.0 - x) * x - log1p_refined(x - 1.0);
  if (x > 0.0) return lgamma1p_ratio(x) * (1.0 - x) * x - std::log(x);
  return kDistGiant;
}

// Infinity is answered before the checks. Below the normal range Gamma(x) is close to 1/x, hence
// -ln x. From about 2.56e305 the logarithm itself would overflow, and the result is NA with no
// error set.
double log_gamma(double x) {
  if (x == HUGE_VAL) return HUGE_VAL;
  if (dist_check_positive(x)) return dNA;
  if (x < kDblMin) return -std::log(x);
  if (x >= 2.5599833278516387e305) return dNA;
  if (x == 1.0 || x == 2.0) return 0.0;
  return log_gamma_body(x);
}

// ---------------------------------------------------------------------------------------------
// Gamma function, digamma, trigamma

double gamma_raw(double x) {
  const double n = std::trunc(x + 0.5);
  const double b = n - x;
  const double c = n == 0.0 ? kDwarf307 : kDblEpsilon;
  if (n <= 0.0 && std::fabs(b) <= c) {
    // A pole: the sign follows the side of the non-positive integer that x lies on.
    return (static_cast<int64_t>(n) % 2 == 0) == (b <= 0.0) ? kDistGiant : -kDistGiant;
  }
  if (x < 0.45) return kPi / (std::sin(kPi * x) * gamma_raw(1.0 - x));
  // Whole and half-integer x below 21 are computed as plain products: x = 5 gives 2*3*4 = 24, and
  // x = 2.5 gives sqrt(pi)*0.5*1.5, about 1.3293.
  if (std::fabs(b) < c && x < 21.0) {
    double r = 1.0;
    for (int j = 2; j < static_cast<int>(n); j++) r *= j;
    return r;
  }
  if (std::fabs(b - 0.5) < c && x < 21.0) {
    double r = kSqrtPi;
    for (int j = 1; j <= static_cast<int>(n) - 1; j++) r *= j - 0.5;
    return r;
  }
  // m lifts x to 3 or more, where stirling_rem applies, and the loop divides the extra factors out
  // again. For x = 1.7, n is 2 and m becomes 2, so the result is Gamma(3.7)/(2.7*1.7).
  if (x < 3.0) {
    int m = 3 - static_cast<int>(n);
    if (x < n) m++;
    double r = gamma_raw(x + m);
    for (int j = 1; j <= m; j++) r /= x + m - j;
    return r;
  }
  return std::exp(stirling_rem(x) + (x - 0.5) * std::log(x) - x) * kSqrt2Pi;
}

double gamma_fn(double x) {
  if (dist_error_pending()) return dNA;
  if (x == HUGE_VAL) return HUGE_VAL;
  if (IsNA(x)) return dNA;
  // Zero and negative integers are poles and give NA without an error, while a result that is not
  // finite raises the overflow error below.
  if (x <= 0.0 && x == std::floor(x)) return dNA;
  const double g = gamma_raw(x);
  if (!std::isfinite(g)) {
    dist_set_error_once(kErrMathOverflow);
    return dNA;
  }
  return g;
}

double digamma(double x) {
  if (dist_check_positive(x)) return dNA;
  if (x <= 1e-5) return -0.5772156649 - 1.0 / x;
  double sum = 0.0;
  // Raises x to at least 8.5 by psi(x) = psi(x + 1) - 1/x, because the asymptotic series needs a
  // large argument. From x = 1 that takes eight steps and ends at 9. trigamma works the same way
  // with 1/x^2 and a limit of 5.
  while (x < 8.5) {
    sum -= 1.0 / x;
    x += 1.0;
  }
  const double b = 1.0 / x, c = b * b;
  return std::log(x) + sum - b / 2.0 - (0.08333333333 - (0.0083333333333 - 0.003968253968 * c) * c) * c;
}

double trigamma(double x) {
  if (dist_check_positive(x)) return dNA;
  if (x <= 1e-4) return 1.0 / (x * x);
  double sum = 0.0;
  while (x < 5.0) {
    sum += 1.0 / (x * x);
    x += 1.0;
  }
  const double y = 1.0 / (x * x);
  return sum + y / 2.0 +
         (1.0 + y * (0.1666666667 + y * (-0.03333333333 + y * (0.02380952381 - 0.03333333333 * y)))) / x;
}

double gamma_der(double x) {
  if (dist_error_pending()) return dNA;
  const double g = gamma_fn(x);
  if (IsNA(g)) return dNA;
  const double d = digamma(x);
  if (IsNA(d)) return dNA;
  return g * d;
}

// ---------------------------------------------------------------------------------------------
// Factorials and binomial coefficients

double fact_fn(double x) {
  if (dist_check_count(x, 1)) return dNA;
  if (x == 0.0 || x == 1.0) return 1.0;
  if (x > 30.0) {
    const double l = log_gamma(1.0 + x);
    if (IsNA(l)) return dNA;
    const double e = checked_exp(l);
    return IsNA(e) ? dNA : std::floor(e);
  }
  double r = 1.0;
  for (double k = 2.0; k <= x; k += 1.0) r *= k;
  return r;
}

double factlog_fn(double x) {
  if (dist_check_count(x, 1)) return dNA;
  if (x == 0.0 || x == 1.0) return 0.0;
  return log_gamma(1.0 + x);
}

double binom_coef_log(double n, double k) {
  if (dist_check_count(n, 1) || dist_check_count(k, 1)) return dNA;
  if (k > n) {
    dist_set_error_once(kErrMathIllegalCall);
    return dNA;
  }
  if (k == 0.0 || k == n) return 0.0;
  if (k == 1.0 || k == n - 1.0) return std::log(n);
  // For n = 5 and k = 2 this is ln 120 - ln 2 - ln 6 = ln 10, and binom_coef rounds the
  // exponential back to 10.
  const double r = factlog_fn(n) - factlog_fn(k) - factlog_fn(n - k);
  return IsNA(r) ? dNA : r;
}

double binom_coef(double n, double k) {
  const double l = binom_coef_log(n, k);
  if (IsNA(l)) return dNA;
  const double e = checked_exp(l);
  return IsNA(e) ? dNA : std::floor(e + 0.5);
}

// Needs 0 <= k <= n; outside that range the minimum falls below 1 and the result is 1. A result of
// -1 means that a product would not fit in 64 bits.
int64_t int_binom_coef(int64_t n, int64_t k) {
  k = std::min(k, n - k);
  if (k < 1) return 1;
  int64_t r = 1;
  const int64_t max = INT64_MAX;
  const bool guarded = n > 61;  // up to 61 every product fits
  for (int64_t i = 1; i <= k; i++, n--) {
    if (guarded && max / n < r) return -1;
    // After step i, r is the binomial coefficient of the original n over i, so the division leaves
    // no remainder: n = 5 and k = 2 give 5/1 = 5, then 5*4/2 = 10. The multiplication must come
    // first.
    r = r * n / i;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Beta function

double beta_log(double a, double b) {
  if (dist_error_pending()) return dNA;
  const double la = log_gamma(a), lb = log_gamma(b), lab = log_gamma(a + b);
  if (IsNA(la) || IsNA(lb) || IsNA(lab)) return dNA;
  return la + lb - lab;
}

double beta_fn(double a, double b) {
  const double l = beta_log(a, b);
  if (IsNA(l) || dist_error_pending()) return dNA;
  // Near -708 the exponential reaches the bottom of the normal double range, so smaller values
  // give 0 without an error, while above 709 an overflow is reported.
  if (l < -708.0) return 0.0;
  if (l > 709.0) {
    dist_set_error_once(kErrMathOverflow);
    return dNA;
  }
  return std::exp(l);
}

// Types 1 and 2 are the first derivatives by a and b, 3 and 5 the second ones, and 4 the mixed
// one, where just the a + b term survives.
double beta_log_der(double a, double b, int type) {
  if (dist_error_pending()) return dNA;
  double r;
  switch (type) {
    case 1: r = digamma(a) - digamma(a + b); break;
    case 2: r = digamma(b) - digamma(a + b); break;
    case 3: r = trigamma(a) - trigamma(a + b); break;
    case 4: r = -trigamma(a + b); break;
    case 5: r = trigamma(b) - trigamma(a + b); break;
    default: dist_bad_derivative_type(); return dNA;
  }
  if (dist_error_pending() || IsNA(r)) return dNA;
  return r;
}

double beta_der(double a, double b, int type) {
  if (dist_error_pending()) return dNA;
  if (type < 1 || type > 5) {
    dist_bad_derivative_type();
    return dNA;
  }
  const double B = beta_fn(a, b);
  double r;
  // With L = ln B, the second derivatives of B are B times the sum of the second derivative of L
  // and the product of its first ones. The default case is type 5, since other values were refused
  // above.
  switch (type) {
    case 1: case 2: r = B * beta_log_der(a, b, type); break;
    case 3: { const double d1 = beta_log_der(a, b, 1); r = B * (beta_log_der(a, b, 3) + d1 * d1); break; }
    case 4: r = B * (beta_log_der(a, b, 4) + beta_log_der(a, b, 1) * beta_log_der(a, b, 2)); break;
    default: { const double d2 = beta_log_der(a, b, 2); r = B * (beta_log_der(a, b, 5) + d2 * d2); break; }
  }
  if (dist_error_pending() || IsNA(r)) return dNA;
  return r;
}

// ---------------------------------------------------------------------------------------------
// Incomplete beta

double beta_inc(double x, double a, double b, int upper) {
  if (dist_check_positive(a) || dist_check_positive(b) || dist_check_prob(x)) return dNA;
  if (x == 0.0) return upper ? 1.0 : 0.0;
  if (x == 1.0) return upper ? 0.0 : 1.0;
  const double lab = log_gamma(a + b), la = log_gamma(a), lb = log_gamma(b);
  if (IsNA(lab) || IsNA(la) || IsNA(lb)) return dNA;
  // log1p keeps b log(1 - x) accurate for small x.
  const double F = std::exp(a * std::log(x) + b * std::log1p(-x) + lab - la - lb);
  // The continued fraction converges quickly below this threshold; beyond it I_x(a, b) = 1 -
  // I_{1-x}(b, a) is used, and F serves both because the exchange leaves it unchanged. With a = 2
  // and b = 3 the threshold is 3/7, so x = 0.6 calls beta_cf(0.4, 3, 2).
  if (x < (a + 1.0) / (a + b + 2.0)) {
    const double cf = beta_cf(x, a, b);
    if (IsNA(cf)) return dNA;
    const double lower = F * cf / a;
    return upper ? 1.0 - lower : lower;
  }
  const double cf = beta_cf(1.0 - x, b, a);
  if (IsNA(cf)) return dNA;
  const double up = F * cf / b;
  return upper ? up : 1.0 - up;
}

double beta_cdf(double x, double a, double b, int upper) {
  // Values outside [0, 1] give 0 or 1 here, where beta_inc would raise an error. For such x the
  // parameters a and b are not examined.
  if (!IsNA(x) && x < 0.0) return upper ? 1.0 : 0.0;
  if (!IsNA(x) && x > 1.0) return upper ? 0.0 : 1.0;
  return beta_inc(x, a, b, upper);
}

double beta_inc_der(double x, double a, double b, int type) {
  if (dist_check_positive(a) || dist_check_positive(b) || dist_check_prob(x)) return dNA;
  if (type < 1 || type > 9) {
    dist_bad_derivative_type();
    return dNA;
  }
  if (x == 0.0 || x == 1.0) return 0.0;
  // Steps for the central differences in a and b, scaled to the parameter: a = 4 gives 4e-8.
  // Second differences take a far larger step, 2*sqrt(4e-8) = 4e-4, because dividing by the
  // squared step magnifies rounding error.
  const double ra = std::max(1e-8, a) * 1e-8;
  const double rb = std::max(1e-8, b) * 1e-8;
  auto I = [x](double aa, double bb) { return beta_inc(x, aa, bb, 0); };
  double f = 0.0;
  // f is the beta density, the derivative by x. Types 4 to 6 differentiate it once more in closed
  // form, by x, a and b; the remaining types use differences of I.
  if (type == 1 || type == 4 || type == 5 || type == 6) {
    const double B = beta_fn(a, b);
    if (IsNA(B)) return dNA;
    f = std::pow(x, a - 1.0) * std::pow(1.0 - x, b - 1.0) / B;
  }
  double r;
  switch (type) {
    case 1: r = f; break;
    case 2: r = (I(a + ra, b) - I(a - ra, b)) / (2.0 * ra); break;
    case 3: r = (I(a, b + rb) - I(a, b - rb)) / (2.0 * rb); break;
    case 4: r = ((a - 1.0) / x - (b - 1.0) / (1.0 - x)) * f; break;
    case 5: r = (std::log(x) - beta_log_der(a, b, 1)) * f; break;
    case 6: r = (std::log(1.0 - x) - beta_log_der(a, b, 2)) * f; break;
    case 7: {
      const double u = 2.0 * std::sqrt(ra);
      r = (I(a + u, b) - 2.0 * I(a, b) + I(a - u, b)) / (u * u);
      break;
    }
    case 8: {
      const double u = std::sqrt(ra), v = std::sqrt(rb);
      r = ((I(a + u, b + v) - I(a + u, b - v)) / (2.0 * v) -
           (I(a - u, b + v) - I(a - u, b - v)) / (2.0 * v)) / (2.0 * u);
      break;
    }
    default: {
      const double v = 2.0 * std::sqrt(rb);
      r = (I(a, b + v) - 2.0 * I(a, b) + I(a, b - v)) / (v * v);
      break;
    }
  }
  if (dist_error_pending() || IsNA(r)) return dNA;
  return r;
}

namespace {

// AS 109 steps on the linear scale and cannot resolve solutions below about 1e-150 (its squared
// steps underflow its tolerance). Where its answer misses the equation, Newton steps in log x
// on log I_x(pp, qq) = log h finish the job, from the small-x form I_x ~ x^pp/(pp B).
double beta_inc_inv_tail(double x, double h, double pp, double qq, double beta) {
  const bool have_x = x > 0.0 && x < 1.0;
  if (have_x) {
    const double ix = beta_inc(x, pp, qq, 0);
    if (IsNA(ix)) return dNA;
    if (std::fabs(ix - h) <= 1e-10 * h) return x;
  }
  const double lh = std::log(h);
  // Solves h = x^pp/(pp B) for ln x; a usable x that is smaller replaces this start. t must stay
  // negative because x < 1, and the negated test below also catches a NaN.
  double t = (std::log(h * pp) + beta) / pp;
  if (have_x) t = std::min(t, std::log(x));
  if (!(t < 0.0)) t = -1e-3;
  for (int step = 0; step < 200; step++) {
    const double xt = std::exp(t);
    if (xt == 0.0) return 0.0;  // the solution underflows
    const double it = beta_inc(xt, pp, qq, 0);
    if (IsNA(it)) return dNA;
    // The integral underflowed, so x is too small: move it up by a factor of e.
    if (it == 0.0) {
      t += 1.0;
      continue;
    }
    // d log I/d log x = x f(x)/I with f the beta density.
    const double slope = std::exp(pp * t + (qq - 1.0) * std::log1p(-xt) - beta) / it;
    const double dt = (std::log(it) - lh) / slope;
    if (!std::isfinite(dt)) break;
    // A step is limited to 5 in ln x, a factor of about 148, so a poor slope can't throw x far
    // away. The cap at -1e-300 keeps t negative.
    t = std::min(t - std::max(-5.0, std::min(5.0, dt)), -1e-300);
    if (std::fabs(dt) <= 1e-15 * std::max(1.0, std::fabs(t))) break;
  }
  const double xt = std::exp(t);
  const double it = beta_inc(xt, pp, qq, 0);
  if (IsNA(it)) return dNA;
  if (std::fabs(it - h) <= 1e-10 * h) return xt;
  // Sharply peaked parameters defeat the Newton steps: bisect, geometrically while the bracket
  // spans orders of magnitude.
  double lo = 1e-300, hi = 1.0;
  if (beta_inc(lo, pp, qq, 0) >= h) return xt;  // the solution is below the normal range
  for (int step = 0; step < 2000 && hi - lo > 1e-15 * hi; step++) {
    const double mid = hi / lo > 4.0 ? std::sqrt(lo) * std::sqrt(hi) : lo + (hi - lo) / 2.0;
    const double im = beta_inc(mid, pp, qq, 0);
    if (IsNA(im)) return dNA;
    if (im < h) lo = mid; else hi = mid;
  }
  return lo + (hi - lo) / 2.0;
}

}  // namespace

double beta_inc_inv(double p, double a, double b, bool* swapped) {
  if (swapped) *swapped = false;
  if (dist_check_positive(a) || dist_check_positive(b) || dist_check_prob(p)) return dNA;
  if (p == 0.0 || p == 1.0) return p;
  // I_x(a, b) = p is the same as I_{1-x}(b, a) = 1 - p, so p above 0.5 is solved in the smaller
  // tail with a and b exchanged: p = 0.9 becomes h = 0.1. The result is turned back by 1 - x,
  // unless the caller passes swapped: it then gets x itself and the flag, which keeps the digits
  // of a solution close to 1.
  const bool swap = p > 0.5;
  const double h = swap ? 1.0 - p : p;
  const double pp = swap ? b : a, qq = swap ? a : b;
  const double beta = beta_log(a, b);
  if (IsNA(beta)) return dNA;

  // Starting value (AS 109 with Cran, Martin and Thomas's refinements).
  double r = std::sqrt(-2.0 * std::log(h));
  // y approximates the normal deviate with upper tail h: h = 0.025 gives r = 2.716 and y about
  // 1.96.
  double y = r - (2.30753 + 0.27061 * r) / (1.0 + (0.99229 + 0.04481 * r) * r);
  double x;
  if (pp > 1.0 && qq > 1.0) {
    r = (y * y - 3.0) / 6.0;
    const double s = 1.0 / (2.0 * pp - 1.0), t = 1.0 / (2.0 * qq - 1.0);
    const double h2 = 2.0 / (s + t);
    const double w = y * std::sqrt(h2 + r) / h2 - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h2));
    x = pp / (pp + qq * std::exp(2.0 * w));
  } else {
    const double t0 = 1.0 / (9.0 * qq);
    double T = 2.0 * qq * std::pow(1.0 - t0 + y * std::sqrt(t0), 3);
    if (std::isnan(T)) return dNA;
    if (T <= 0.0) {
      x = 1.0 - std::exp((std::log((1.0 - h) * qq) + beta) / qq);
    } else {
      T = (4.0 * pp + 2.0 * qq - 2.0) / T;
      if (std::isnan(T)) return dNA;
      x = T <= 1.0 ? std::exp((std::log(h * pp) + beta) / pp) : 1.0 - 2.0 / (T + 1.0);
    }
  }
  // acu is the tolerance for the squared step limit and for the correction y: pp = 2 and h = 0.5
  // give -18.25, cut to -18, so 1e-18. The limit of -308 keeps the power above zero for small h or
  // pp.
  const double k = std::trunc(std::max(-5.0 / (pp * pp) - 1.0 / (h * h) - 13.0, -308.0));
  const double acu = std::pow(10.0, k);
  if (std::isnan(x)) return dNA;
  x = std::min(std::max(x, 1e-8), 0.99999999);

  // Modified Newton steps; AS 109 sets no bound on their number, this one does.
  constexpr int kMaxSteps = 1000;
  double prev = 1.0, sq = 1.0, yprev = 0.0;
  for (int step = 0; step < kMaxSteps; step++) {
    const double ix = beta_inc(x, pp, qq, 0);
    if (dist_error_pending() || IsNA(ix)) return dNA;
    y = (ix - h) * std::exp(beta + (1.0 - pp) * std::log(x) + (1.0 - qq) * log1p_rational(-x));
    if (std::isnan(y) || std::isnan(yprev)) return dNA;
    if (std::isinf(y)) {
      // The scaled step overflows where the density underflows: solve on the log scale.
      x = beta_inc_inv_tail(dNA, h, pp, qq, beta);
      if (IsNA(x)) return dNA;
      if (swapped) {
        *swapped = swap;
        return x;
      }
      return swap ? 1.0 - x : x;
    }
    // prev limits the squared size of the next step. When the correction changes sign, the
    // solution has been passed and the limit becomes the last squared step. The first pass also
    // enters, because yprev is 0, and sets the limit to 1.
    if (y * yprev <= 0.0) prev = std::max(sq, 1e-308);
    double g = 1.0, tx = x;
    bool done = false;
    // Cuts the step by thirds until its square is below prev and the new x lies strictly between 0
    // and 1, or until convergence is found.
    for (int inner = 0; inner < 2000; inner++) {
      const double adj = g * y;
      sq = adj * adj;
      if (sq >= prev && sq != 0.0) {
        g /= 3.0;
        continue;
      }
      tx = x - adj;
      if (tx < 0.0 || tx > 1.0) {
        g /= 3.0;
        continue;
      }
      if (prev <= acu || std::fabs(y) <= acu) {
        done = true;
        break;
      }
      if (tx == x && tx > 0.0 && tx < 1.0) {
        done = true;
        break;
      }
      if (tx == 0.0 || tx == 1.0) {
        g /= 3.0;
        continue;
      }
      break;
    }
    if (done) {
      // The log-scale solver returns x unchanged if it meets the equation closely enough, and
      // otherwise keeps solving.
      x = beta_inc_inv_tail(x, h, pp, qq, beta);
      if (IsNA(x)) return dNA;
      if (swapped) {
        *swapped = swap;
        return x;
      }
      return swap ? 1.0 - x : x;
    }
    yprev = y;
    x = tx;
  }
  // Reached when 1000 steps bring no convergence: a precision error is reported instead of a
  // doubtful x.
  dist_set_error_once(kErrMathPrecision);
  return dNA;
}
