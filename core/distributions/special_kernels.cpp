/*
 * Evaluates error functions, log-gamma, the log of the normal probability and a continued
 * fraction, by fixed rational fits, series and recurrences chosen by argument range. The error
 * function code works on |x| with scaled complements, exp(y^2) erfc(y), and applies the
 * exponential and the sign afterwards. The log normal probability reuses those scaled pieces so
 * that the exponential never has to be formed where it would underflow. NaN arguments give NA in
 * the functions that test for them, and the continued fraction reports an error when it does not
 * converge.
 */
#include "core/distributions/special_kernels.h"

#include <cmath>

#include "core/distributions/dist_checks.h"
#include "core/errors/error_codes.h"

namespace {

// Cody, "Rational Chebyshev approximations for the error function", Math. Comp. 23 (1969),
// as in his CALERF.
constexpr double kA[5] = {3.16112374387056560e00, 1.13864154151050156e02, 3.77485237685302021e02,
                          3.20937758913846947e03, 1.85777706184603153e-1};
constexpr double kB[4] = {2.36012909523441209e01, 2.44024637934444173e02, 1.28261652607737228e03,
                          2.84423683343917062e03};
constexpr double kC[9] = {5.64188496988670089e-1, 8.88314979438837594e00, 6.61191906371416295e01,
                          2.98635138197400131e02, 8.81952221241769090e02, 1.71204761263407058e03,
                          2.05107837782607147e03, 1.23033935479799725e03, 2.15311535474403846e-8};
constexpr double kD[8] = {1.57449261107098347e01, 1.17693950891312499e02, 5.37181101862009858e02,
                          1.62138957456669019e03, 3.29079923573345963e03, 4.36261909014324716e03,
                          3.43936767414372164e03, 1.23033935480374942e03};
constexpr double kP[6] = {3.05326634961232344e-1, 3.60344899949804439e-1, 1.25781726111229246e-1,
                          1.60837851487422766e-2, 6.58749161529837803e-4, 1.63153871373020978e-2};
constexpr double kQ[5] = {2.56852019228982242e00, 1.87295284992346725e00, 5.27905102951428412e-1,
                          6.05183413124413191e-2, 2.33520497626869185e-3};
constexpr double kSqrPi = 5.6418958354775628695e-1;  // 1/sqrt(pi)
constexpr double kThresh = 0.46875;

// erf(x) for |x| <= 0.46875.
double erf_small(double x) {
  const double y = std::fabs(x);
  // For tiny x the square is dropped, which also avoids underflow. What remains is x times kA[3] /
  // kB[3], about 1.12838 x, the slope 2/sqrt(pi) of erf at 0.
  const double ysq = y > 1.11e-16 ? y * y : 0.0;
  // The last entry of kA is the leading coefficient of the numerator. The denominator's leading
  // coefficient is 1 and is not stored, so xden starts as the bare variable; the kernels for
  // larger y use the same layout.
  double xnum = kA[4] * ysq, xden = ysq;
  for (int i = 0; i < 3; i++) {
    xnum = (xnum + kA[i]) * ysq;
    xden = (xden + kB[i]) * ysq;
  }
  return x * (xnum + kA[3]) / (xden + kB[3]);
}

// exp(y^2) erfc(y) for 0.46875 < y <= 4.
double erfc_mid_scaled(double y) {
  double xnum = kC[8] * y, xden = y;
  for (int i = 0; i < 7; i++) {
    xnum = (xnum + kC[i]) * y;
    xden = (xden + kD[i]) * y;
  }
  return (xnum + kC[7]) / (xden + kD[7]);
}

// exp(y^2) erfc(y) for y > 4.
double erfc_tail_scaled(double y) {
  // The fit is in 1/y^2, which stays below 1/16 here. It gives only the correction to the leading
  // term 1/(y sqrt(pi)).
  const double ysq = 1.0 / (y * y);
  double xnum = kP[5] * ysq, xden = ysq;
  for (int i = 0; i < 4; i++) {
    xnum = (xnum + kP[i]) * ysq;
    xden = (xden + kQ[i]) * ysq;
  }
  const double r = ysq * (xnum + kP[4]) / (xden + kQ[4]);
  return (kSqrPi - r) / y;
}

// exp(-y^2) with y^2 split so that the rounding of y^2 does not enter the exponent.
double exp_minus_square(double y) {
  // Cuts y down to a multiple of 1/16, whose square is exact for the moderate y used here. For y =
  // 2.7 the cut value is 2.6875 with square 7.22265625, and del is 0.0125 * 5.3875 = 0.06734375;
  // together they give 7.29.
  const double ysq = std::trunc(y * 16.0) / 16.0;
  const double del = (y - ysq) * (y + ysq);
  return std::exp(-ysq * ysq) * std::exp(-del);
}

}  // namespace

// Small arguments start from erf, all others from the complement of |x|, so the quantity that is
// small is the one computed directly.
double erf_core(double x, int kind) {
  if (std::isnan(x)) return dNA;
  const double y = std::fabs(x);
  if (y <= kThresh) {
    double r = erf_small(x);
    if (kind == 0) return r;
    // In this range |erf| stays below one half, so the subtraction loses almost nothing.
    r = 1.0 - r;
    if (kind == 2) r *= std::exp(x * x);
    return r;
  }
  double r;
  if (y <= 4.0) {
    r = erfc_mid_scaled(y);
    if (kind != 2) r *= exp_minus_square(y);
  } else if (y <= 30.0) {
    // At the limit of 30 the factor exp(-900) is already below the smallest double.
    r = erfc_tail_scaled(y);
    if (kind != 2) r *= exp_minus_square(y);
  } else {
    // erfc underflows; the scaled complement keeps its asymptotic value 1/(y sqrt(pi)).
    r = kind == 2 && std::isfinite(y) ? erfc_tail_scaled(y) : 0.0;
  }
  // From here r belongs to |x|, scaled for kind 2 only. Negative x follows from erf(-x) = -erf(x)
  // and erfc(-x) = 2 - erfc(x).
  if (kind == 0) {
    r = (0.5 - r) + 0.5;
    return x < 0 ? -r : r;
  }
  if (kind == 1) return x < 0 ? 2.0 - r : r;
  if (x < 0) {
    // Below this point 2 exp(x^2) exceeds the double range: 26.628 squared is about 709.05, and
    // adding ln 2 comes close to the limit of 709.78.
    if (x < -26.628) return HUGE_VAL;
    const double ysq = std::trunc(x * 16.0) / 16.0;
    const double del = (x - ysq) * (x + ysq);
    const double e = std::exp(ysq * ysq) * std::exp(del);
    // The relation erfc(-y) = 2 - erfc(y), multiplied by exp(x^2).
    return (e + e) - r;
  }
  return r;
}

double erf_fn(double x) {
  if (std::isnan(x)) return dNA;
  return erf_core(x, 0);
}

double erfc_fn(double x) {
  if (std::isnan(x)) return dNA;
  return erf_core(x, 1);
}

// ---------------------------------------------------------------------------------------------
// Cody and Hillstrom's ALGAMA (SPECFUN).

namespace {
// The derivative of ln Gamma at 1, the negative of Euler's constant. kD2 is the derivative at 2,
// larger by exactly 1, and kD4 is ln Gamma(4) = ln 6.
constexpr double kD1 = -5.772156649015328605195174e-1;
constexpr double kP1[8] = {4.945235359296727046734888e0, 2.018112620856775083915565e2,
                           2.290838373831346393026739e3, 1.131967205903380828685045e4,
                           2.855724635671635335736389e4, 3.848496228443793359990269e4,
                           2.637748787624195437963534e4, 7.225813979700288197698961e3};
constexpr double kQ1[8] = {6.748212550303777196073036e1, 1.113332393857199323513008e3,
                           7.738757056935398733233834e3, 2.763987074403340708898585e4,
                           5.499310206226157329794414e4, 6.161122180066002127833352e4,
                           3.635127591501940507276287e4, 8.785536302431013170870835e3};
constexpr double kD2 = 4.227843350984671393993777e-1;
constexpr double kP2[8] = {4.974607845568932035012064e0, 5.424138599891070494101986e2,
                           1.550693864978364947665077e4, 1.847932904445632425417223e5,
                           1.088204769468828767498470e6, 3.338152967987029735917223e6,
                           5.106661678927352456275255e6, 3.074109054850539556250927e6};
constexpr double kQ2[8] = {1.830328399370592604055942e2, 7.765049321445005871323047e3,
                           1.331903827966074194402448e5, 1.136705821321969608938755e6,
                           5.267964117437946917577538e6, 1.346701454311101692290052e7,
                           1.782736530353274213975932e7, 9.533095591844353613395747e6};
constexpr double kD4 = 1.791759469228055000094023e0;
constexpr double kP4[8] = {1.474502166059939948905062e4, 2.426813369486704502836312e6,
                           1.214755574045093227939592e8, 2.663432449630976949898078e9,
                           2.940378956634553899906876e10, 1.702665737765398868392998e11,
                           4.926125793377430887588120e11, 5.606251856223951465078242e11};
constexpr double kQ4[8] = {2.690530175870899333379843e3, 6.393885654300092398984238e5,
                           4.135599930241388052042842e7, 1.120872109616147941376570e9,
                           1.488613728678813811542398e10, 1.016803586272438228077304e11,
                           3.417476345507377132798597e11, 4.463158187419713286462081e11};
// Coefficients of the Stirling correction in falling powers of 1/y^2, except that the highest one
// is stored last. The entry before it is the leading 1/12.
constexpr double kStirling[7] = {-1.910444077728e-03, 8.4171387781295e-04,
                                 -5.952379913043012e-04, 7.93650793500350248e-04,
                                 -2.777777777777681622553e-03, 8.333333333333333331554247e-02,
                                 5.7083835261e-03};
constexpr double kLnSqrt2Pi = 0.9189385332046727417803297;
constexpr double kXBig = 2.5599833278516387e305;

// Numerator of degree 7 over denominator of degree 8, coefficients from the highest power down.
// den0 is the denominator's leading coefficient, 1 or -1 depending on the fit.
double rational8(const double* p, const double* q, double x, double den0) {
  double xnum = 0.0, xden = den0;
  for (int i = 0; i < 8; i++) {
    xnum = xnum * x + p[i];
    xden = xden * x + q[i];
  }
  return xnum / xden;
}
}  // namespace

// Each range expands around a nearby point, 1, 2 or 4, and arguments above 12 use the Stirling
// series.
double lgamma_rational(double x) {
  if (std::isnan(x)) return dNA;
  if (x < 0.0) return dNA;
  if (x == 0.0 || x >= kXBig) return HUGE_VAL;
  const double y = x;
  // Near 0 ln Gamma(y) is -ln y minus a term of the order of y, which no longer matters at this
  // size.
  if (y <= 2.220446049250313e-16) return -std::log(y);
  if (y <= 1.5) {
    double corr, xm1;
    // Below this bound ln Gamma(y) = ln Gamma(y + 1) - ln y moves the argument up by one; corr
    // holds the logarithm.
    if (y < 0.6796875) {
      corr = -std::log(y);
      xm1 = y;
    } else {
      corr = 0.0;
      xm1 = (y - 0.5) - 0.5;
    }
    if (y <= 0.5 || y >= 0.6796875) return corr + xm1 * (kD1 + xm1 * rational8(kP1, kQ1, xm1, 1.0));
    // The shifted argument y + 1 is now nearer to 2 than to 1. For y = 0.6 it is 1.6, so xm2 is
    // -0.4, the same as y - 1.
    const double xm2 = (y - 0.5) - 0.5;
    return corr + xm2 * (kD2 + xm2 * rational8(kP2, kQ2, xm2, 1.0));
  }
  if (y <= 4.0) {
    const double xm2 = y - 2.0;
    // The factor xm2 makes the result exactly 0 at y = 2 and keeps its relative accuracy close to
    // that zero.
    return xm2 * (kD2 + xm2 * rational8(kP2, kQ2, xm2, 1.0));
  }
  if (y <= 12.0) {
    const double xm4 = y - 4.0;
    return kD4 + xm4 * rational8(kP4, kQ4, xm4, -1.0);
  }
  // Above the fourth root of the bound, about 2e76, the correction is far below rounding and is
  // left at 0.
  static const double frtbig = std::pow(kXBig, 0.25);
  double res = 0.0;
  if (y <= frtbig) {
    res = kStirling[6];
    const double ysq = y * y;
    for (int i = 0; i < 6; i++) res = res / ysq + kStirling[i];
  }
  res /= y;
  const double corr = std::log(y);
  res = res + kLnSqrt2Pi - 0.5 * corr;
  // Together with the line before, this is (y - 0.5) ln y - y + ln sqrt(2 pi) plus the correction.
  return res + y * (corr - 1.0);
}

double log1p_series(double x) {
  if (!std::isfinite(x) || std::fabs(x) > 0.125) return std::log(x + 1.0);
  // Coefficients of x^2 .. x^17 of the alternating series.
  static const double coef[16] = {-1.0 / 2,  1.0 / 3,  -1.0 / 4,  1.0 / 5,  -1.0 / 6, 1.0 / 7,
                                  -1.0 / 8,  1.0 / 9,  -1.0 / 10, 1.0 / 11, -1.0 / 12, 1.0 / 13,
                                  -1.0 / 14, 1.0 / 15, -1.0 / 16, 0.0};
  // Stops once a power is at most 2^-48 of |x|. For x = 0.125 that is 2^-51, which x^17 equals, so
  // the loop ends there at the latest and the final zero coefficient adds nothing.
  const double stop = std::ldexp(std::fabs(x), -48);
  double sum = x, power = x;
  for (int k = 0; k < 16; k++) {
    power *= x;
    if (std::fabs(power) <= stop) break;
    sum += coef[k] * power;
  }
  return sum;
}

double log_norm_cdf(double x, int upper) {
  if (std::isnan(x)) return dNA;
  static const double rsqrt2 = 1.0 / std::sqrt(2.0);
  const double c = upper ? x * rsqrt2 : -x * rsqrt2;  // the probability is erfc(c)/2
  const double y = std::fabs(c);
  if (y <= kThresh) return std::log(0.5 * (1.0 - erf_small(c)));
  // The term c * c, over 1e20, swamps the logarithm of the scaled factor. On the other side the
  // probability rounds to 1, with logarithm 0.
  if (y > 1e10) return c > 0 ? -c * c : 0.0;
  const double r = y <= 4.0 ? erfc_mid_scaled(y) : erfc_tail_scaled(y);
  // A small probability: r lacks the factor exp(-c^2), so its logarithm is subtracted as c * c and
  // nothing underflows.
  if (c > 0) return std::log(0.5 * r) - c * c;
  // A probability near 1 is 1 minus half an erfc. Passing that half to the series keeps it even
  // when 1 minus it would round to 1.
  return log1p_series(-0.5 * std::exp(-c * c) * r);
}

double log_norm_cdf_flag(double x, double upper) {
  if (std::isnan(upper)) return dNA;
  return log_norm_cdf(x, upper != 0.0);
}

// Returns the fraction alone; the factor in front of it, x^a (1 - x)^b / (a B(a, b)), is not
// included. At x = 0 every step term vanishes and the result is 1 after one pass.
double beta_cf(double x, double a, double b) {
  // The step count grows like the square root of the larger parameter; this bound leaves room
  // for parameters far beyond those of any distribution function.
  constexpr int kMaxSteps = 2000000;
  constexpr double kEps = 8.881784197001252e-16;  // 2^-50
  double am = 1.0, bm = 1.0, az = 1.0;
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double bz = 1.0 - qab * x / qap;
  for (int m = 1; m <= kMaxSteps; m++) {
    const double em = m, tem = em + em;
    // Each pass applies two terms of the fraction, the even one here and the odd one below.
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    // Dividing by bpp makes the current denominator 1, so az is itself the value of the fraction
    // so far, and numerators and denominators cannot grow from pass to pass.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - aold) <= kEps * std::fabs(az)) return az;
    if (!std::isfinite(az)) break;
  }
  dist_set_error_once(kErrMathPrecision);
  return dNA;
}
