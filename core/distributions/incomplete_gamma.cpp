/*
 * Computes the regularised incomplete gamma ratios P(a, x) and Q(a, x) = 1 - P(a, x), the error
 * function, the x that gives a wanted P, and derivatives of P. incgam_pq is the core: it picks the
 * ratio likely to be the smaller, gets it by series, continued fraction or uniform expansion, and
 * takes the other by subtraction. The inverse builds a starting value suited to a and p, then
 * refines it with repeated incgam_pq calls, falling back to a bracketed search. Failure travels as
 * dNA or a false return, with the reason in the shared error state.
 */
#include "core/distributions/incomplete_gamma.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"

namespace {
constexpr double kDwarf = 2.2250738585072014e-307;
constexpr double kGiant = 1.7976931348623156e305;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kEps = 1e-15;
// Bound on the terms of a series or continued fraction; they converge in far fewer in the
// ranges where each is chosen.
constexpr int kMaxTerms = 100000;

// Callers return this value directly, so a series that runs out of terms records an error and
// hands dNA up through the ratio that needed it.
double not_converged() {
  dist_set_error_once(kErrMathPrecision);
  return dNA;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Ratios

double incgam_alpha(double x) {
  if (x > 0.25) return x + 0.25;
  return std::log(0.5) / std::log(std::max(x, kDwarf));
}

// Returns log(1 + x) - x for x > -1. Plain subtraction loses digits near 0, so the logarithm l is
// corrected: the residual exp(l) - 1 - x is formed through expm1mx_ratio, divided by exp(l), and
// the resulting higher-order step is taken off d.
double incgam_lnec(double x) {
  const double l = log1p_refined(x);
  const double d = l - x;
  double e = expm1mx_ratio(l, kDblEpsilon) * l * l / 2.0;
  e = (e + d) / (e + 1.0 + l);
  return d - (6.0 - e) * e / (6.0 - 4.0 * e);
}

// Gamma(x) divided by its leading Stirling form sqrt(2 pi) x^(x - 0.5) exp(-x), hence near 1 for
// large x. From 3 up it comes from the Stirling remainder, which avoids forming a huge Gamma;
// below 3 that remainder does not apply and the quotient is formed directly.
double gamma_star(double x) {
  if (x >= 3.0) return std::exp(stirling_rem(x));
  if (x <= 0.0) return kGiant;
  return gamma_raw(x) / (std::exp((x - 0.5) * std::log(x) - x) * std::sqrt(kTwoPi));
}

// The common factor x^a exp(-x)/Gamma(a + 1) of the expansions. With q_form only a rough magnitude
// is returned, because incgam_qtaylor merely tests it for zero. A negative result is a marker for
// overflow, which incgam_pq checks before using the value.
double incgam_dompart(double a, double x, bool q_form) {
  const double lnx = std::log(x);
  double r;
  if (a < 1.0) {
    r = a * lnx - x;
  } else {
    r = x == a ? 0.0 : a * (1.0 - x / a + std::log(x / a));
    r -= 0.5 * std::log(kTwoPi * a);
  }
  const double dp = r < -300.0 ? 0.0 : std::exp(r);
  if (q_form) return dp;
  if (a < 3.0 || x < 0.2) return std::exp(a * lnx - x) / gamma_raw(a + 1.0);
  // For larger a, x^a and Gamma(a + 1) could each overflow although their quotient is moderate.
  // Writing x = a(1 + mu) turns it into exp(a (log(1 + mu) - mu)) over a Stirling factor, so the
  // large parts cancel before the exponential is taken.
  const double mu = (x - a) / a;
  const double c = incgam_lnec(mu);
  if (a * c > std::log(kGiant)) return -100.0;
  if (a * c < std::log(kDwarf)) return 0.0;
  return std::exp(a * c) / (std::sqrt(kTwoPi * a) * gamma_star(a));
}

// P as dp times the sum of x^k/((a + 1)...(a + k)). For a = 2, x = 1, dp is 0.18394 and the sum 1
// + 1/3 + 1/12 + ... is 1.43656, giving P = 0.26424, which is 1 - 2/e.
double incgam_ptaylor(double a, double x, double dp) {
  if (dp == 0.0) return 0.0;
  double p = 1.0, c = 1.0;
  for (int k = 0; c / p > kEps; k++) {
    if (k == kMaxTerms) return not_converged();
    a += 1.0;
    c = c * x / a;
    p += c;
  }
  return p * dp;
}

// Q for x < 1, where 1 - P would cancel badly at small a. The leading part u = 1 - x^a/Gamma(a +
// 1) is assembled from x^a - 1 and 1 - 1/Gamma(a + 1), each computed accurately while tiny; the
// alternating series v supplies the rest.
double incgam_qtaylor(double a, double x, double dp) {
  if (dp == 0.0) return 0.0;
  const double lnx = std::log(x);
  double r = a * lnx;
  double q = r * expm1_ratio(r, kEps);  // x^a - 1
  const double s = gamma_aux(a) * (1.0 - a) * a;  // 1 - 1/Gamma(a + 1)
  const double u = s - (1.0 - s) * q;
  double p = a * x, t = 1.0, v = 1.0;
  q = a + 1.0;
  r = a + 3.0;
  // After k + 1 passes p is (a + k + 1) x and q is (k + 2)(a + k + 2), kept up by additions alone,
  // so each new term is the previous one times -p/q.
  for (int k = 0; std::fabs(t / v) > kEps; k++) {
    if (k == kMaxTerms) return not_converged();
    p += x;
    q += r;
    r += 2.0;
    t = -p * t / q;
    v += t;
  }
  return u + std::exp((a + 1.0) * lnx) * (1.0 - s) * a * v / (a + 1.0);
}

// Legendre's continued fraction for Q, summed as increments t between convergents. It needs x + 1
// - a > 0, which holds in incgam_pq because a is at most x + 0.25 there. For a = 1, x = 2 the
// first increment is 0, so g = 1 and Q = 0.27067/2 = 0.13534 = exp(-2).
double incgam_qfraction(double a, double x, double dp) {
  if (dp == 0.0) return 0.0;
  double p = 0.0, q = (x - 1.0 - a) * (x + 1.0 - a), r = 4.0 * (x + 1.0 - a), s = 1.0 - a;
  double ro = 0.0, t = 1.0, g = 1.0;
  for (int k = 0; std::fabs(t / g) >= kEps; k++) {
    if (k == kMaxTerms) return not_converged();
    p += s;
    q += r;
    r += 8.0;
    s += 2.0;
    const double tau = p * (1.0 + ro);
    ro = tau / (q - tau);
    t *= ro;
    g += t;
  }
  // dp carries Gamma(a + 1) while the fraction is scaled by Gamma(a), hence the factor a.
  return a * dp * g / (x + 1.0 - a);
}

double incgam_saeta(double a, double eta) {
  // Temme's coefficients of the uniform expansion (Gil, Segura and Temme 2012).
  static const double fm[27] = {
      1.0,                     -1.0 / 3.0,              1.0 / 12.0,
      -2.0 / 135.0,            1.0 / 864.0,             1.0 / 2835.0,
      -139.0 / 777600.0,       1.0 / 25515.0,           -571.0 / 261273600.0,
      -281.0 / 151559100.0,    8.29671134095308601e-7,  -1.76659527368260793e-7,
      6.70785354340149857e-9,  1.02618097842403080e-8,  -4.38203601845335319e-9,
      9.14769958223679023e-10, -2.55141939949462497e-11, -5.83077213255042507e-11,
      2.43619480206674162e-11, -5.02766928011417559e-12, 1.10043920319561347e-13,
      3.37176326240098538e-13, -1.39238872241816207e-13, 2.85348938070474432e-14,
      -5.13911183424257258e-16, -1.97522882943494428e-15, 8.09952115670456133e-16};
  double bm[27] = {};
  bm[25] = fm[26];
  bm[24] = fm[25];
  // The coefficients depend on a and are built from the highest index down, since each needs the
  // one two places above it. The top two are seeded from the table.
  for (int m = 24; m >= 1; m--) bm[m - 1] = fm[m] + (m + 1) * bm[m + 1] / a;
  double s = bm[0], t = s, y = eta;
  for (int m = 1; std::fabs(t / s) > kEps && m < 25; m++) {
    t = bm[m] * y;
    s += t;
    y *= eta;
  }
  // Dividing by 1 + bm[1]/a applies the matching series for gamma_star(a), which is why the caller
  // need not divide by it.
  return s / (1.0 + bm[1] / a);
}

// Uniform expansion for large a with x near a, where the series and the fraction converge slowly:
// half an erfc plus an exponentially scaled correction. At x = a = 100 the erfc part is 0.5 and
// the correction about -0.0133, so Q is about 0.4867.
double incgam_uniform(double a, double x, double dp, bool p_form) {
  if (dp == 0.0) return p_form ? 0.0 : 1.0;
  const double s = p_form ? -1.0 : 1.0;
  const double mu = (x - a) / a;
  const double y = -incgam_lnec(mu);
  // y equals eta^2/2 and cannot be negative in exact arithmetic; rounding near x = a can make it
  // so, and the clamp keeps the square root real. eta then takes the sign of x - a, which decides
  // the side of the erfc.
  double eta = y < 0.0 ? 0.0 : std::sqrt(2.0 * y);
  double v = std::sqrt(std::fabs(a * y));
  if (mu < 0.0) {
    eta = -eta;
    v = -v;
  }
  const double u = 0.5 * erf_general(s * v, true, false);
  return u + s * std::exp(-a * y) * incgam_saeta(a, eta) / std::sqrt(kTwoPi * a);
}

// Sets p and q together, for a > 0 and x >= 0. On failure it returns false with both set to dNA,
// so callers must test the result before using either.
bool incgam_pq(double a, double x, double& p, double& q) {
  const double lnx = std::log(std::max(x, kDwarf));
  double dp;
  if (a > incgam_alpha(x)) {
    dp = incgam_dompart(a, x, false);
    if (dp < 0.0) {
      p = q = dNA;
      return false;
    }
    p = (x < 0.3 * a || a < 12.0) ? incgam_ptaylor(a, x, dp) : incgam_uniform(a, x, dp, true);
    // Here a |log x| is below the smallest magnitude worked with, so x^a is 1 and the whole mass
    // lies below x. For x >= 1 the bound is not positive and this case cannot be taken.
    q = 1.0 - p;
  } else if (a < -kDwarf / lnx) {
    q = 0.0;
    p = 1.0;
  } else if (x < 1.0) {
    dp = incgam_dompart(a, x, true);
    if (dp < 0.0) {
      p = q = dNA;
      return false;
    }
    q = incgam_qtaylor(a, x, dp);
    p = 1.0 - q;
  } else {
    dp = incgam_dompart(a, x, false);
    if (dp < 0.0) {
      p = q = dNA;
      return false;
    }
    if (x > 1.5 * a || a < 12.0) {
      q = incgam_qfraction(a, x, dp);
    } else {
      q = incgam_uniform(a, x, dp, false);
      // incgam_uniform answers 1 for a vanished factor in the Q form, but in this branch x is then
      // far above a and the upper tail has underflowed to 0.
      if (dp == 0.0) q = 0.0;
    }
    p = 1.0 - q;
  }
  if (IsNA(p) || IsNA(q)) {
    p = q = dNA;
    return false;
  }
  return true;
}

double incgamma(double a, double x, int upper) {
  if (a != HUGE_VAL && dist_check_positive(a)) return dNA;
  if (dist_check_count(x, 0)) return dNA;
  // Handled before the general path, so the logarithms and divisions by x below never meet zero,
  // and before the test for infinite a, so P is 0 at x = 0 even then.
  if (x == 0.0) return upper ? 1.0 : 0.0;
  if (a == HUGE_VAL) return upper ? 0.0 : 1.0;
  double p, q;
  if (!incgam_pq(a, x, p, q)) {
    // The ratio is not representable: report it rather than return a silent 0.
    dist_set_error_once(kErrMathOverflow);
    return dNA;
  }
  return upper ? q : p;
}

double incgamma_flag(double a, double x, double upper) {
  const int tail = dist_tail_flag(upper);
  if (tail < 0) return dNA;
  return incgamma(a, x, tail);
}

// ---------------------------------------------------------------------------------------------
// Error function (Gil, Segura and Temme's form over Cody's coefficients)

double ratfun_eval(double x, int n, const double* r, const double* s) {
  double num = r[n], den = 1.0;
  for (int k = n - 1; k >= 0; k--) {
    num = num * x + r[k];
    den = den * x + s[k];
  }
  return num / den;
}

// Returns erf(x), or erfc(x) with complement. scaled multiplies erfc by exp(x^2) and takes effect
// only with complement and x > 0. The two forms call each other so that the smaller quantity is
// computed directly: erf up to 0.5 in size, erfc beyond. The ranges do not overlap, so the
// recursion ends.
double erf_general(double x, bool complement, bool scaled) {
  static const double A[5] = {3.209377589138469473e3, 3.774852376853020208e2,
                              1.138641541510501556e2, 3.161123743870565597e0,
                              1.857777061846031527e-1};
  static const double B[5] = {2.844236833439170622e3, 1.282616526077372276e3,
                              2.440246379344441733e2, 2.360129095234412093e1, 1.0};
  static const double C[9] = {1.230339354797997253e3, 2.051078377826071465e3,
                              1.712047612634070583e3, 8.819522212417690904e2,
                              2.986351381974001311e2, 6.611919063714162948e1,
                              8.883149794388375941e0, 5.641884969886700892e-1,
                              2.153115354744038463e-8};
  static const double D[8] = {1.230339354803749420e3, 3.439367674143721637e3,
                              4.362619090143247158e3, 3.290799235733459627e3,
                              1.621389574566690189e3, 5.371811018620098575e2,
                              1.176939508913124993e2, 1.574492611070983473e1};
  static const double P[6] = {6.587491615298378e-4, 1.608378514874228e-2, 1.257817261112292e-1,
                              3.603448999498044e-1, 3.053266349612323e-1, 1.631538713730710e-2};
  static const double Q[5] = {2.335204976268692e-3, 6.051834131244132e-2, 5.279051029514284e-1,
                              1.872952849923460e0, 2.568520192289822e0};
  constexpr double kOneOverSqrtPi = 0.5641895835477563;
  if (complement) {
    if (x < -6.5) return 2.0;
    if (x < 0.0) return 2.0 - erf_general(-x, true, false);
    if (x == 0.0) return 1.0;
    if (x < 0.5) return (scaled ? std::exp(x * x) : 1.0) * (1.0 - erf_general(x, false, false));
    if (x < 4.0) return (scaled ? 1.0 : std::exp(-x * x)) * ratfun_eval(x, 8, C, D);
    // From 4 up the expansion runs in 1/x^2 about the limit x exp(x^2) erfc(x) = 1/sqrt(pi).
    const double z = 1.0 / (x * x);
    return (scaled ? 1.0 : std::exp(-x * x)) * (kOneOverSqrtPi - z * ratfun_eval(z, 5, P, Q)) / x;
  }
  if (x == 0.0) return 0.0;
  // Beyond 6.5 erfc is far below the rounding unit of 1, so erf is already exactly 1 or -1 in
  // double precision.
  if (std::fabs(x) > 6.5) return x > 0 ? 1.0 : -1.0;
  if (x > 0.5) return 1.0 - erf_general(x, true, false);
  if (x < -0.5) return erf_general(-x, true, false) - 1.0;
  return x * ratfun_eval(x * x, 4, A, B);
}

// ---------------------------------------------------------------------------------------------
// Inverse

double normal_tail_start(double y) {
  const double t = std::sqrt(-2.0 * std::log(y));
  return t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                 (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
}

// Inverse of erfc for y strictly between 0 and 2; values above 1 are reflected. The normal deviate
// for y/2, divided by sqrt(2), is the start, and r is its Newton step. One polynomial in r adds
// the higher-order terms, so no loop is needed.
double inverfc_fn(double y) {
  if (y > 1.0) return -inverfc_fn(2.0 - y);
  const double y0 = 0.70710678 * normal_tail_start(y / 2.0);
  const double t = y0 * y0;
  const double r = (erf_general(y0, true, false) - y) / (1.1283791670955126 * std::exp(-t));
  return y0 + r * (1.0 + r * (y0 + r * ((4.0 * t + 1.0) / 3.0 +
                                        r * ((12.0 * t + 7.0) * y0 / 6.0 +
                                             r * (8.0 * t + 7.0) * (12.0 * t + 1.0) / 30.0))));
}

// Solves lambda - 1 - log(lambda) = eta^2/2, taking the root below 1 for negative eta and above 1
// for positive eta. For eta = 1 the root is about 2.3577, since 2.3577 - 1 - 0.8577 = 0.5. The
// inverse turns eta into x as a * lambda.
double lambda_eta(double eta) {
  const double s = eta * eta / 2.0;
  if (eta == 0.0) return 1.0;
  double la;
  if (eta < -1.0) {
    const double r = std::exp(-1.0 - s);
    la = r * (1.0 + r * (1.0 + r * (1.5 + r * (8.0 / 3.0 + r * (125.0 / 24.0 + r * 54.0 / 5.0)))));
  } else if (eta < 1.0) {
    const double r = eta;
    la = 1.0 + r * (1.0 + r * (1.0 / 3.0 + r * (1.0 / 36.0 + r * (-1.0 / 270.0 +
                                                                  r * (1.0 / 4320.0 + r * 5.878894767783657e-5)))));
  } else {
    // lambda = c + log(lambda) with c = 1 + s: the asymptotic series in L = log(c) and 1/c.
    const double c = s + 1.0, L = std::log(c), d = 1.0 / c;
    const double L2 = L * L, L3 = L2 * L, L4 = L3 * L, L5 = L4 * L;
    la = c + L +
         d * L * (1.0 + d * ((2.0 - L) / 2.0 +
                             d * ((6.0 - 9.0 * L + 2.0 * L2) / 6.0 +
                                  d * (-(3.0 * L3 + 36.0 * L - 22.0 * L2 - 12.0) / 12.0 +
                                       d * ((350.0 * L2 + 60.0 - 300.0 * L - 125.0 * L3 + 12.0 * L4) / 60.0 -
                                            d * (-120.0 - 274.0 * L4 + 900.0 * L - 1700.0 * L2 +
                                                 1125.0 * L3 + 20.0 * L5) / 120.0)))));
  }
  // Newton steps polish the series value. They are skipped near eta = 0, where q - 1 is almost 0
  // and the division would lose digits, and at the far ends, where the series value is used as it
  // stands.
  if ((eta > -3.5 && eta < -0.03) || (eta > 0.03 && eta < 40.0)) {
    double q = la;
    for (int k = 0; k < 100; k++) {  // converges in a few steps from the series start
      la = q * (s + std::log(q)) / (q - 1.0);
      const double r = std::fabs(q / la - 1.0);
      q = la;
      if (r <= 1e-8) break;
    }
  }
  return la;
}

namespace {
// Gil, Segura and Temme's rational functions, numerator and denominator in ascending powers.
double ratfun5(double x, const double* ak, const double* bk) {
  return (ak[0] + x * (ak[1] + x * (ak[2] + x * (ak[3] + x * ak[4])))) /
         (bk[0] + x * (bk[1] + x * (bk[2] + x * (bk[3] + x * bk[4]))));
}
}  // namespace

// First correction to eta in the inverse for large a. The closed form below becomes 0/0 at eta =
// 0, so a rational fit serves for |eta| < 1; at 0 it gives about -1/3.
double incgam_eps1(double eta) {
  if (std::fabs(eta) < 1.0) {
    static const double ak[5] = {-3.333333333438e-1, -2.070740359969e-1, -5.041806657154e-2,
                                 -4.923635739372e-3, -4.293658292782e-5};
    static const double bk[5] = {1.0, 7.045554412463e-1, 2.118190062224e-1, 3.048648397436e-2,
                                 1.605037988091e-3};
    return ratfun5(eta, ak, bk);
  }
  return std::log(eta / (lambda_eta(eta) - 1.0)) / eta;
}

// Coefficient of 1/a^2 in the correction to eta. Ranges are tested in ascending order, so each fit
// relies on the earlier tests having failed; the outermost ranges use limiting forms instead of
// fits.
double incgam_eps2(double eta) {
  if (eta < -5.0) {
    const double x = eta * eta, lnmeta = std::log(-eta);
    return (12.0 - x - 6.0 * lnmeta * lnmeta) / (12.0 * x * eta);
  }
  if (eta < -2.0) {
    static const double ak[5] = {-1.72847633523e-2, -1.59372646475e-2, -4.64910887221e-3,
                                 -6.06834887760e-4, -6.14830384279e-6};
    static const double bk[5] = {1.0, 7.64050615669e-1, 2.97143406325e-1, 5.79490176079e-2,
                                 5.74558524851e-3};
    return ratfun5(eta, ak, bk);
  }
  if (eta < 2.0) {
    static const double ak[5] = {-1.72839517431e-2, -1.46362417966e-2, -3.57406772616e-3,
                                 -3.91032032692e-4, 2.49634036069e-6};
    static const double bk[5] = {1.0, 6.90560400696e-1, 2.49962384741e-1, 4.43843438769e-2,
                                 4.24073217211e-3};
    return ratfun5(eta, ak, bk);
  }
  if (eta < 1000.0) {
    static const double ak[5] = {9.99944669480e-1, 1.04649839762e2, 8.57204033806e2,
                                 7.31901559577e2, 4.55174411671e1};
    static const double bk[5] = {1.0, 1.04526456943e2, 8.23313447808e2, 3.11993802124e3,
                                 3.97003311219e3};
    return ratfun5(1.0 / eta, ak, bk) / (-12.0 * eta);
  }
  return -1.0 / (12.0 * eta);
}

// Coefficient of 1/a^3 in the same correction. Several fits carry a factor eta^2 that is divided
// out afterwards, and those for larger positive eta take 1/eta as their variable.
double incgam_eps3(double eta) {
  if (eta < -8.0) {
    const double x = eta * eta, y = std::log(-eta) / eta;
    return (-30.0 + eta * y * (6.0 * x * y * y - 12.0 + x)) / (12.0 * eta * x * x);
  }
  if (eta < -4.0) {
    static const double ak[5] = {4.95346498136e-2, 2.99521337141e-2, 6.88296911516e-3,
                                 5.12634846317e-4, -2.01411722031e-5};
    static const double bk[5] = {1.0, 7.59803615283e-1, 2.61547111595e-1, 4.64854522477e-2,
                                 4.03751193496e-3};
    return ratfun5(eta, ak, bk) / (eta * eta);
  }
  if (eta < -2.0) {
    static const double ak[5] = {4.52313583942e-3, 1.20744920113e-3, -7.89724156582e-5,
                                 -5.04476066942e-5, -5.35770949796e-6};
    static const double bk[5] = {1.0, 9.12203410349e-1, 4.05368773071e-1, 9.01638932349e-2,
                                 9.48935714996e-3};
    return ratfun5(eta, ak, bk);
  }
  if (eta < 2.0) {
    static const double ak[5] = {4.39937562904e-3, 4.87225670639e-4, -1.28470657374e-4,
                                 5.29110969589e-6, 1.57166500891e-7};
    static const double bk[5] = {1.0, 7.94435257415e-1, 3.33094721709e-1, 7.03527806143e-2,
                                 8.06110846078e-3};
    return ratfun5(eta, ak, bk);
  }
  if (eta < 10.0) {
    static const double ak[5] = {-1.14811912320e-3, -1.12850923276e-1, 1.51623048511e0,
                                 -2.18472031183e-1, 7.30002451555e-2};
    static const double bk[5] = {1.0, 1.42482206905e1, 6.97360396285e1, 2.18938950816e2,
                                 2.77067027185e2};
    return ratfun5(1.0 / eta, ak, bk) / (eta * eta);
  }
  if (eta < 100.0) {
    static const double ak[5] = {-1.45727889667e-4, -2.90806748131e-1, -1.33085045450e1,
                                 1.99722374056e2, -1.14311378756e1};
    static const double bk[5] = {1.0, 1.39612587808e2, 2.18901116348e3, 7.11524019009e3,
                                 4.55746081453e4};
    return ratfun5(1.0 / eta, ak, bk) / (eta * eta);
  }
  return -std::log(eta) / (12.0 * eta * eta * eta);
}

namespace {

// Safeguarded Newton steps on P(a, x) - p inside a bracket that is widened until it holds the
// root; the fallback when the third-order iteration does not settle.
double incgam_inverse_fallback(double a, double p, double q, double x0) {
  // The residual uses the smaller of the two target ratios, so a p close to 1 is not judged by a
  // difference of two numbers near 1.
  const bool use_q = p >= 0.5;
  auto residual = [&](double x, double& r) {
    double px, qx;
    if (!incgam_pq(a, x, px, qx)) return false;
    r = use_q ? q - qx : px - p;  // increasing in x either way
    return true;
  };
  double lo = 0.0, hi = std::max(x0, 0.5), r;
  // P increases with x, so an upper end that is still too low becomes the new lower end, and
  // doubling continues until the root is enclosed.
  for (int k = 0;; k++) {
    if (!residual(hi, r)) return dNA;
    if (r >= 0.0) break;
    lo = hi;
    hi *= 2.0;
    if (k == 2000) return not_converged();
  }
  double x = std::min(std::max(x0, lo), hi);
  const double lga = log_gamma_body(a);
  for (int k = 0; k < 500; k++) {
    if (!residual(x, r)) return dNA;
    if (r == 0.0) return x;
    if (r < 0.0) lo = x; else hi = x;
    const double density = std::exp((a - 1.0) * std::log(x) - x - lga);
    // The density is the derivative of P. The midpoint replaces the Newton step when the density
    // underflows to 0 or the step leaves the bracket; the negated test also catches a NaN step.
    double next = density > 0.0 ? x - r / density : 0.5 * (lo + hi);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - x) <= 1e-15 * std::fabs(next) || hi - lo <= 1e-15 * hi) return next;
    x = next;
  }
  return x;
}

}  // namespace

// Expects a > 0, p and q strictly inside (0, 1) with p + q = 1, and no error pending on entry.
// Work is done on the smaller of p and q. The tests below are ordered, and the first that matches
// supplies the starting x.
double incgam_inverse(double a, double p, double q) {
  const bool pcase = p < 0.5;
  const double porq = pcase ? p : q;
  const double s = pcase ? -1.0 : 1.0;
  bool eta_form = false;
  double eta = 0.0, x;

  // r = (p Gamma(a + 1))^(1/a) is the leading small-x solution, and the series in r refines it.
  // For a = 1, p = 0.1, r is 0.1 and x = 0.1 (1 + 0.05 + 0.00333 + 0.00025 + ...) = 0.10536,
  // matching -log(0.9).
  const double logr = (std::log(p) + log_gamma_body(a + 1.0)) / a;
  if (logr < std::log(0.2 * (1.0 + a))) {
    const double r = std::exp(logr);
    const double a1 = a + 1.0, a2 = a + 2.0, a3 = a + 3.0, a4 = a + 4.0;
    const double c1 = 1.0 / a1;
    const double c2 = (3.0 * a + 5.0) / (2.0 * a1 * a1 * a2);
    const double c3 = (8.0 * a * a + 33.0 * a + 31.0) / (3.0 * a1 * a1 * a1 * a2 * a3);
    const double c4 = (125.0 * a * a * a * a + 1179.0 * a * a * a + 3971.0 * a * a + 5661.0 * a + 2888.0) /
                      (24.0 * a1 * a1 * a1 * a1 * a2 * a2 * a3 * a4);
    x = r * (1.0 + r * (c1 + r * (c2 + r * (c3 + r * c4))));
  } else if (q < std::min(0.02, std::exp(-1.5 * a) / gamma_raw(a)) && a < 10.0) {
    const double b = 1.0 - a;
    eta = std::sqrt(-2.0 / a * std::log(q * gamma_star(a) * std::sqrt(kTwoPi) / std::sqrt(a)));
    // This x0 solves x^a exp(-x) = q Gamma(a), which has one power of x more than the true upper
    // tail. Subtracting L removes that power to first order, and y adds corrections in 1/x0.
    const double x0 = a * lambda_eta(eta);
    const double L = std::log(x0);
    double y;
    if (a > 0.12 || x0 > 5.0) {
      const double r = 1.0 / x0, b2 = b * b, b3 = b2 * b, L2 = L * L, L3 = L2 * L, L4 = L3 * L;
      y = r * b * ((L - 1.0) +
                   r * ((3.0 * b - 2.0 * b * L + L2 - 2.0 * L + 2.0) / 2.0 +
                        r * ((24.0 * b * L - 11.0 * b2 - 24.0 * b - 6.0 * L2 + 12.0 * L - 12.0 -
                              9.0 * b * L2 + 6.0 * b2 * L + 2.0 * L3) / 6.0 +
                             r * (84.0 * b * L2 - 12.0 * b3 * L - 114.0 * b2 * L + 72.0 + 36.0 * L2 +
                                  3.0 * L4 - 72.0 * L + 162.0 * b - 168.0 * b * L - 12.0 * L3 +
                                  25.0 * b3 - 22.0 * b * L3 + 36.0 * b2 * L2 + 120.0 * b2) / 12.0)));
    } else {
      y = (1.0 / x0) * b * (L - 1.0);
    }
    x = x0 - L + y;
  } else if (std::fabs(porq - 0.5) < 1e-5) {
    // Expansion of the median. For a = 10 it gives 9.66667 + 0.00198 + 0.00007 = 9.66872.
    x = a - 1.0 / 3.0 + (8.0 / 405.0 + 184.0 / (25515.0 * a)) / a;
  } else if (std::fabs(a - 1.0) < 1e-4) {
    x = pcase ? -std::log(1.0 - p) : -std::log(q);
  } else if (a < 1.0) {
    x = pcase ? std::exp((std::log(porq) + log_gamma_body(a + 1.0)) / a)
              : std::exp((std::log(1.0 - porq) + log_gamma_body(a + 1.0)) / a);
  } else {
    // Keeping only the erfc part of the uniform expansion gives a first eta, negative for p < 0.5.
    // The three corrections in powers of 1/a account for the part left out, and lambda_eta
    // converts the result to x.
    eta = s * inverfc_fn(2.0 * porq) / std::sqrt(a / 2.0);
    eta += (incgam_eps1(eta) + (incgam_eps2(eta) + incgam_eps3(eta) / a) / a) / a;
    x = a * lambda_eta(eta);
    eta_form = true;
  }

  const double start = x;
  if (x < 0.0) return incgam_inverse_fallback(a, p, q, 0.5);
  // A start below the normal range comes from the series of step 2, whose error is of the
  // order of its fifth power: it is the answer (possibly 0 by underflow).
  if (x < 2.2250738585072014e-308) return x;
  // Third-order Schroeder iteration.
  bool fallback = false;
  int n = 1;
  double t = 1.0;
  while (t > 1e-15 && n < 15) {
    double r;
    if (eta_form) {
      // r is the reciprocal of the density at the start, written through eta so that x^a and
      // Gamma(a) are not formed. The other branch builds it from logarithms and gives up before
      // the exponential can overflow.
      r = x * gamma_star(a) / (std::sqrt(a / kTwoPi) * std::exp(-a * eta * eta / 2.0));
    } else {
      const double d = (1.0 - a) * std::log(x) + x + log_gamma_body(a);
      if (d > std::log(kGiant)) {
        fallback = true;
        break;
      }
      r = std::exp(d);
    }
    double px, qx;
    if (!incgam_pq(a, x, px, qx)) {
      fallback = true;
      break;
    }
    // ck is the plain Newton step, with the sign arranged so that both tails move x the same way.
    // The terms below add curvature; for small a fewer of them are used, down to Newton alone at a
    // <= 0.05.
    const double ck = pcase ? -r * (px - p) : r * (qx - q);
    double step;
    if (a > 0.1) {
      const double h = (x - a + 1.0) / (2.0 * x);
      step = ck * (1.0 + ck * (h + ck * (2.0 * x * x - 4.0 * a * x + 4.0 * x + 2.0 * a * a - 3.0 * a + 1.0) /
                                        (6.0 * x * x)));
    } else if (a > 0.05) {
      step = ck * (1.0 + (x - a + 1.0) / (2.0 * x) * ck);
    } else {
      step = ck;
    }
    const double xn = x + step;
    t = std::fabs(x / xn - 1.0);
    x = xn;
    n++;
  }
  if (n >= 15) fallback = true;
  // Trial points may raise errors that say nothing about the final answer. They are cleared before
  // the bracketed search, which begins again from the original start instead of the last iterate.
  if (dist_error_pending()) {
    ClearError();
    fallback = true;
  }
  if (fallback || !(x >= 0.0)) return incgam_inverse_fallback(a, p, q, start);
  return x;
}

double gammainc_inv(double a, double p) {
  if (dist_check_positive(a) || dist_check_prob(p)) return dNA;
  // incgam_inverse clears the error state when its iteration fails, so an error from earlier work
  // must stop the call here or it could be lost.
  if (dist_error_pending()) return dNA;
  // P reaches 1 only as x grows without bound, so there is no finite answer to return. Both end
  // points are settled here because incgam_inverse takes logarithms of p and q.
  if (p == 1.0) {
    dist_set_error_once(kErrMathOverflow);
    return dNA;
  }
  if (p == 0.0) return 0.0;
  return incgam_inverse(a, p, 1.0 - p);
}

// ---------------------------------------------------------------------------------------------
// Derivatives (Moore, AS 187)

double gammainc_der(double a, double x, int type) {
  if (IsNA(a) || IsNA(x) || type < 1 || type > 5) return dNA;
  if (type == 1 || type == 3 || type == 4) {
    const double f = std::exp((a - 1.0) * std::log(x) - log_gamma(a) - x);
    if (type == 1) return f;
    if (type == 3) return f * ((a - 1.0) / x - 1.0);
    return f * (std::log(x) - digamma(a));
  }
  constexpr double kE = 1e-12;
  constexpr int kTMax = 250;
  // P = F s, with s the same sum as in incgam_ptaylor. dfp and dfpp are the first and second
  // derivatives of F in a, and dsp and dspp those of s; the product rule joins them at the end.
  if (x < 1.0 || a > x) {
    const double F = std::exp(a * std::log(x) - log_gamma(a) - std::log(a) - x);
    const double dfp = (std::log(x) - digamma(a + 1.0)) * F;
    const double dfpp = dfp * dfp / F - trigamma(a + 1.0) * F;
    double c = 1.0, s = 1.0, cp = 0.0, cpp = 0.0, dsp = 0.0, dspp = 0.0, A = a;
    do {
      A += 1.0;
      // cp and cpp are divided by the old c to give derivatives of log(c), where a new factor 1/A
      // just adds a term. This must happen before c is updated; multiplying by the new c then
      // restores ordinary derivatives.
      const double cpc = cp / c;
      cp = cpc - 1.0 / A;
      cpp = cpp / c - cpc * cpc + 1.0 / (A * A);
      c = c * x / A;
      cp *= c;
      cpp = cpp * c + cp * cp / c;
      s += c;
      dsp += cp;
      dspp += cpp;
      if (A > a + kTMax || std::isnan(c) || std::isnan(cpp)) return not_converged();
    } while (c > kE * s);
    if (type == 2) return s * dfp + F * dsp;
    return s * dfpp + 2.0 * dfp * dsp + F * dspp;
  }
  const double F = std::exp(a * std::log(x) - log_gamma(a) - x);
  // Q = F s in this branch. If F has underflowed, dfp * dfp / F below would be 0/0, so the
  // derivative is returned as 0.
  if (!(F > 0.0)) return 0.0;
  const double dfp = (std::log(x) - digamma(a)) * F;
  const double dfpp = dfp * dfp / F - trigamma(a) * F;
  double A = a - 1.0, b = x + 1.0 - A, term = 0.0;
  // Each array holds numerator and denominator pairs: two past convergents in 0 to 3 and the new
  // one in 4 and 5. dp and dpp are their first and second derivatives in a, started from b having
  // slope -1 in a.
  double pn[6] = {1.0, x, x + 1.0, x * b, 0.0, 0.0};
  double dp[6] = {0.0, 0.0, 0.0, -x, 0.0, 0.0};
  double dpp[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double s0 = pn[2] / pn[3], s = s0, dsp = 0.0, dspp = 0.0, dsp0 = 0.0, dspp0 = 0.0;
  for (;;) {
    A -= 1.0;
    b += 2.0;
    term += 1.0;
    const double an = A * term;
    pn[4] = b * pn[2] + an * pn[0];
    pn[5] = b * pn[3] + an * pn[1];
    dp[4] = b * dp[2] - pn[2] + an * dp[0] + pn[0] * term;
    dp[5] = b * dp[3] - pn[3] + an * dp[1] + pn[1] * term;
    dpp[4] = b * dpp[2] + an * dpp[0] + 2.0 * (term * dp[0] - dp[2]);
    dpp[5] = b * dpp[3] + an * dpp[1] + 2.0 * (term * dp[1] - dp[3]);
    // A denominator this close to 0 gives no usable quotient, so this convergent is skipped while
    // the recurrence carries on.
    if (std::fabs(pn[5]) >= 1e-30) {
      s = pn[4] / pn[5];
      const double c = std::fabs(s - s0);
      dsp = (dp[4] - s * dp[5]) / pn[5];
      dspp = (dpp[4] - s * dpp[5] - 2.0 * dsp * dp[5]) / pn[5];
      // At a whole a the fraction ends exactly while its derivatives do not: they must settle
      // too.
      if (c * a <= kE && c <= kE * s && std::fabs(dsp - dsp0) <= kE * (std::fabs(dsp) + s) &&
          std::fabs(dspp - dspp0) <= kE * (std::fabs(dspp) + s))
        break;
      s0 = s;
      dsp0 = dsp;
      dspp0 = dspp;
    }
    for (int i = 0; i < 4; i++) {
      dp[i] = dp[i + 2];
      dpp[i] = dpp[i + 2];
      pn[i] = pn[i + 2];
    }
    if (term > kTMax) return not_converged();
    // The recurrences are linear, so dividing the saved values and their derivatives by one factor
    // leaves the quotients unchanged while preventing overflow.
    if (std::fabs(pn[4]) >= 1e30) {
      for (int i = 0; i < 4; i++) {
        dp[i] /= 1e30;
        dpp[i] /= 1e30;
        pn[i] /= 1e30;
      }
    }
  }
  // The fraction gives Q, and P = 1 - Q, hence the minus signs on the product rule.
  if (type == 2) return -F * dsp - dfp * s;
  return -F * dspp - 2.0 * dfp * dsp - dfpp * s;
}
