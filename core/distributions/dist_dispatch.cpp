/*
 * Turns a function code and its scalar arguments into one call of the matching routine, with one
 * switch per argument count. The same code can appear in several switches, where a further
 * argument adds a tail flag, a digit count or a number of ranges. Arguments are reordered where a
 * routine takes them differently, and an NA tail flag is answered with NA. Domains of the
 * elementary functions are enforced here, while distribution parameters are passed on unchecked.
 * Text comparisons have their own switch and share one atomic case-folding flag, so changing it
 * affects later comparisons on all threads.
 */
#include "core/distributions/dist_dispatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/math_errors.h"
#include "core/base/random_generators.h"
#include "core/distributions/bessel.h"
#include "core/distributions/bivariate_normal.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/multivariate.h"
#include "core/distributions/power_functions.h"
#include "core/distributions/random_draws.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/special_kernels.h"
#include "core/distributions/studentized_range.h"
#include "core/distributions/univariate_distributions.h"
#include "libs/common/text/text_helpers.h"

using tabrix::common::upper_ascii;

namespace {

// The detail text is prefix, code and suffix joined, so code 5 reads "distribution(5)" from
// dist_call1, "- distribution(5)" from dist_call2 and "- distribution 5" from dist_call4.
// Returning NA lets a default case report and answer in one statement.
double unknown(const char* prefix, int code, const char* suffix) {
  SetErrorText(kErrBadDistribution, vstring(""),
               vstring(std::string(prefix) + std::to_string(code) + suffix));
  return dNA;
}

// Comparisons in which an NA operand makes the test false.
bool na_ge(double a, double b) { return !IsNA(a) && !IsNA(b) && a >= b; }
// Negating one of these tests does not give its opposite: with an NA operand both na_le and na_gt
// are false.
bool na_le(double a, double b) { return !IsNA(a) && !IsNA(b) && a <= b; }
bool na_gt(double a, double b) { return !IsNA(a) && !IsNA(b) && a > b; }
bool na_lt(double a, double b) { return !IsNA(a) && !IsNA(b) && a < b; }

double domain_error(int code) {
  dist_set_error_once(code);
  return dNA;
}

// Rounding at n decimals (n floored; negative n rounds to tens, hundreds, ...).
double scale_of(double n) { return std::pow(10.0, std::floor(n)); }
// Scales, rounds and scales back: 3.14159 with n = 2 becomes 314.159, then 314, then 3.14. With n
// = -2 the factor is 0.01, so 1234 becomes 12.34, then 12, then 1200. std::round takes halves away
// from zero, so at n = 0 the value -2.5 gives -3.
double round_to_digits(double x, double n) {
  if (IsNA(x) || IsNA(n)) return dNA;
  const double f = scale_of(n);
  return std::round(x * f) / f;
}
double ceil_to_digits(double x, double n) {
  if (IsNA(x) || IsNA(n)) return dNA;
  const double f = scale_of(n);
  return std::ceil(x * f) / f;
}
double floor_to_digits(double x, double n) {
  if (IsNA(x) || IsNA(n)) return dNA;
  const double f = scale_of(n);
  return std::floor(x * f) / f;
}
// Drops digits toward zero by flooring positive values and raising the rest: -2.75 with n = 1
// scales to -27.5, goes up to -27 and gives -2.7. An NA x may take either branch, since both
// return NA.
double trunc_to_digits(double x, double n) { return x > 0 ? floor_to_digits(x, n) : ceil_to_digits(x, n); }

// The flag is decoded first, so an NA flag gives NA without f being called. Other nonzero flags,
// such as 2 or -1, reach f as 1 and select the upper tail.
double with_tail(double u, double (*f)(double, int), double x) {
  const int t = dist_tail_flag(u);
  return t < 0 ? dNA : f(x, t);
}

double log_fn(double x, bool base10) {
  if (IsNA(x)) return dNA;
  if (x <= 0.0) return domain_error(kErrMathLog);
  return base10 ? std::log(x) / std::log(10.0) : std::log(x);
}

RndGen& gen() { return rndgen_current(); }

}  // namespace

// ---------------------------------------------------------------------------------------------

double dist_call0(int code) {
  switch (code) {
    case 1313: case 626: return rnorm_draw(gen());
    case 1305: case 608: return rextreme_draw(gen());
    case 1309: case 618: return rlaplace_draw(gen());
    case 1310: case 619: return rlogistic_draw(gen());
    case 1319: case 638: return rnd_draw(gen());
    default: return unknown("distribution(", code, ")");
  }
}

double dist_call1(double x, int code) {
  switch (code) {
    // Elementary functions.
    case 700: return std::fabs(x);
    // The comparisons are false for NA, so an NA x takes the failing arm and raises the argument
    // range error as well as giving NA. The same holds for the other cases that pair na_ tests
    // with domain_error, unlike the logarithms, which pass NA through silently.
    case 701: return na_ge(x, -1) && na_le(x, 1) ? std::acos(x) : domain_error(kErrArgumentRange);
    case 702: return na_ge(x, -1) && na_le(x, 1) ? std::asin(x) : domain_error(kErrArgumentRange);
    case 703: return std::atan(x);
    // The inverse secant and cosecant go through the reciprocal. Requiring |x| >= 1 keeps 1/x
    // inside [-1, 1], where acos and asin are defined, and also excludes zero: x = 2 gives
    // acos(0.5), about 1.0472.
    case 705: return na_le(x, -1) || na_ge(x, 1) ? std::acos(1.0 / x) : domain_error(kErrArgumentRange);
    case 706: return na_le(x, -1) || na_ge(x, 1) ? std::asin(1.0 / x) : domain_error(kErrArgumentRange);
    case 707: return std::atan(1.0 / x);
    case 708: return std::asinh(x);
    case 709: return na_ge(x, 1) ? std::acosh(x) : domain_error(kErrArgumentRange);
    case 710: return na_gt(x, -1) && na_lt(x, 1) ? std::atanh(x) : domain_error(kErrArgumentRange);
    case 724: return std::ceil(x);
    case 726: return std::cos(x);
    case 727: return checked_cosh(x);
    case 786: return checked_exp(x);
    case 791: return std::floor(x);
    case 801: return log_fn(x, false);
    case 803: return log_fn(x, true);
    case 813: return IsNA(x) ? dNA : (x == 0 ? 0.0 : (x > 0 ? 1.0 : -1.0));
    case 833: return std::round(x);
    case 835: return std::sin(x);
    case 836: return checked_sinh(x);
    case 837: return na_ge(x, 0) ? std::sqrt(x) : domain_error(kErrLogSqrtNegative);
    case 839: return std::tan(x);
    case 840: return std::tanh(x);
    case 842: return std::trunc(x);
    case 1624: return -x;
    case 1564: return IsNA(x) ? 1.0 : 0.0;
    case 1573: return IsNA(x) ? 0.0 : 1.0;
    // Distributions without parameters.
    case 752: return norm_cdf(x, 0);
    case 753: return norm_cdf(x, 1);
    case 778: return norm_pdf(x);
    case 826: return norm_quantile(x);
    case 737: return extreme_cdf(x, 0);
    case 738: return extreme_cdf(x, 1);
    case 768: return extreme_pdf(x);
    case 818: return extreme_quantile(x);
    case 745: return laplace_cdf(x, 0);
    case 746: return laplace_cdf(x, 1);
    case 774: return laplace_pdf(x);
    case 822: return laplace_quantile(x);
    case 747: return logistic_cdf(x, 0);
    case 748: return logistic_cdf(x, 1);
    case 775: return logistic_pdf(x);
    case 823: return logistic_quantile(x);
    // Draws with one parameter.
    case 1303: case 602: return rchisq_draw(x, gen());
    case 1304: case 606: return rexp_draw(x, gen());
    case 1308: case 611: return rged_draw(x, gen());
    case 1317: case 636: return rtdist_draw(x, gen());
    case 1315: case 628: return poisson_draw(x, gen());
    case 1316: case 629: return rndint_draw(x, gen());
    // Special functions.
    case 773: return digamma(x);
    case 784: return erf_fn(x);
    case 785: return erfc_fn(x);
    case 787: return IsNA(x) ? dNA : std::expm1(x);
    case 789: return fact_fn(x);
    case 790: return factlog_fn(x);
    case 792: return gamma_fn(x);
    case 793: return log_gamma(x);
    case 794: return gamma_der(x);
    case 804: return log1p_series(x);
    case 805: return log1mexp(x);
    case 807: return log_norm_cdf(x, 0);
    case 808: return log_norm_cdf(x, 1);
    case 841: return trigamma(x);
    default: return unknown("distribution(", code, ")");
  }
}

double dist_call2(double a, double b, int code) {
  switch (code) {
    case 704: return std::atan2(a, b);
    case 724: return ceil_to_digits(a, b);
    case 791: return floor_to_digits(a, b);
    case 833: return round_to_digits(a, b);
    case 842: return trunc_to_digits(a, b);
    case 809: return std::fmod(a, b);
    case 810: return checked_pow(a, b);
    case 802:
      // NA is tested first so that it stays silent, then the argument, then the base. The base
      // must exceed 1, which keeps the divisor log(b) positive: a = 8 and b = 2 give 3.
      if (IsNA(a) || IsNA(b)) return dNA;
      if (a <= 0) return domain_error(kErrMathLog);
      if (b <= 1) {
        SetErrorText(kErrInvalidArgument, vstring(""), vstring("for base of logarithm"));
        return dNA;
      }
      return std::log(a) / std::log(b);
    // Element-wise operators.
    case 1556: return a / b;
    case 1570: return a * b;
    // Two conventions for NA follow. 1557 and 1571 treat NA as equal to nothing, so NA with NA
    // gives 0 and 1. 1558 and 1572 treat two NAs as equal, giving 1 and 0, and an NA with a number
    // as different.
    case 1557: return !IsNA(a) && !IsNA(b) && a == b ? 1.0 : 0.0;
    case 1571: return IsNA(a) || IsNA(b) || a != b ? 1.0 : 0.0;
    case 1558: if (IsNA(a) || IsNA(b)) return IsNA(a) && IsNA(b) ? 1.0 : 0.0; return a == b ? 1.0 : 0.0;
    case 1572: if (IsNA(a) || IsNA(b)) return IsNA(a) && IsNA(b) ? 0.0 : 1.0; return a != b ? 1.0 : 0.0;
    case 1559: return na_ge(a, b) ? 1.0 : 0.0;
    case 1560: return na_gt(a, b) ? 1.0 : 0.0;
    case 1565: return na_le(a, b) ? 1.0 : 0.0;
    case 1567: return na_lt(a, b) ? 1.0 : 0.0;
    case 1568: return IsNA(a) || IsNA(b) ? b : std::min(a, b);
    case 1569: return IsNA(a) || IsNA(b) ? b : std::max(a, b);
    // Distributions with a tail flag or one parameter.
    case 752: return with_tail(b, norm_cdf, a);
    case 737: return with_tail(b, extreme_cdf, a);
    case 745: return with_tail(b, laplace_cdf, a);
    case 747: return with_tail(b, logistic_cdf, a);
    case 807: { const int t = dist_tail_flag(b); return t < 0 ? dNA : log_norm_cdf(a, t); }
    case 733: return chisq_cdf(a, b, 0);
    case 734: case 725: return chisq_cdf(a, b, 1);
    case 766: return chisq_pdf(a, b);
    case 816: return chisq_quantile(a, b);
    case 757: return tdist_cdf(a, b, 0);
    case 758: return tdist_cdf(a, b, 1);
    case 838: return tdist_pvalue2(a, b);
    case 781: return tdist_pdf(a, b);
    case 829: return tdist_quantile(a, b);
    case 735: return exp_cdf(a, b, 0);
    case 736: return exp_cdf(a, b, 1);
    case 767: return exp_pdf(a, b);
    case 817: return exp_quantile(a, b);
    case 743: return ged_cdf(a, b, 0);
    case 744: return ged_cdf(a, b, 1);
    case 771: return ged_pdf(a, b);
    case 772: return ged_log_pdf(a, b);
    case 821: return ged_quantile(a, b);
    case 756: return poisson_cdf(a, b);
    case 780: return poisson_pdf(a, b);
    case 828: return poisson_quantile(a, b);
    // Draws with two parameters.
    case 1301: case 600: return rbeta_draw(a, b, gen());
    case 1302: case 601: return binom_draw(a, b, gen());
    case 1306: case 609: return rfdist_draw(a, b, gen());
    case 1307: case 610: return rgamma_draw(a, b, gen());
    case 1311: case 620: return lognorm_draw(a, b, gen());
    case 1312: case 625: return negbin_draw(a, b, gen());
    case 1314: case 627: return rpareto_draw(a, b, gen());
    case 1318: case 637: return runif_draw(a, b, gen());
    case 1320: case 639: return rweib_draw(a, b, gen());
    // Special functions.
    case 713: return beta_fn(a, b);
    case 715: return beta_log(a, b);
    case 721: return binom_coef(a, b);
    case 722: return binom_coef_log(a, b);
    // The incomplete gamma routines take their first two arguments in the opposite order to the
    // written one, so a and b are exchanged here; dist_call3 does the same for its forms.
    case 795: return incgamma(b, a, 0);
    case 796: return incgamma(b, a, 1);
    case 798: return gammainc_inv(b, a);
    case 811: return powm1(a, b);
    case 812: return pow1pm1(a, b);
    // The multivariate gamma function of dimension b at a.
    case 799: { const double l = mvgamma_log(b, a); return IsNA(l) ? dNA : checked_exp(l); }
    case 800: return mvgamma_log(b, a);
    default: return unknown("- distribution(", code, ")");
  }
}

double dist_call3(double a, double b, double c, int code) {
  switch (code) {
    case 733: { const int t = dist_tail_flag(c); return t < 0 ? dNA : chisq_cdf(a, b, t); }
    case 757: { const int t = dist_tail_flag(c); return t < 0 ? dNA : tdist_cdf(a, b, t); }
    case 735: { const int t = dist_tail_flag(c); return t < 0 ? dNA : exp_cdf(a, b, t); }
    case 743: { const int t = dist_tail_flag(c); return t < 0 ? dNA : ged_cdf(a, b, t); }
    case 739: return fdist_cdf(a, b, c, 0);
    case 740: case 788: return fdist_cdf(a, b, c, 1);
    case 769: return fdist_pdf(a, b, c);
    case 819: return fdist_quantile(a, b, c);
    case 729: case 717: return beta_cdf(a, b, c, 0);
    case 730: case 718: return beta_cdf(a, b, c, 1);
    case 764: return beta_pdf(a, b, c);
    case 814: return beta_quantile(a, b, c);
    case 720: return beta_inc_inv(a, b, c);
    case 728: return binom_cdf(a, b, c);
    case 765: return binom_pdf(a, b, c);
    case 815: return binom_quantile(a, b, c);
    case 741: return gamma_cdf(a, b, c, 0);
    case 742: return gamma_cdf(a, b, c, 1);
    case 770: return gamma_pdf(a, b, c);
    case 820: return gamma_quantile(a, b, c);
    case 749: return lognorm_cdf(a, b, c, 0);
    case 750: return lognorm_cdf(a, b, c, 1);
    case 776: return lognorm_pdf(a, b, c);
    case 824: return lognorm_quantile(a, b, c);
    case 751: return negbin_cdf(a, b, c);
    case 777: return negbin_pdf(a, b, c);
    case 825: return negbin_quantile(a, b, c);
    case 754: return pareto_cdf(a, b, c, 0);
    case 779: return pareto_pdf(a, b, c);
    case 827: return pareto_quantile(a, b, c);
    case 761: return unif_cdf(a, b, c, 0);
    case 782: return unif_pdf(a, b, c);
    case 831: return unif_quantile(a, b, c);
    case 762: return weib_cdf(a, b, c, 0);
    case 763: return weib_cdf(a, b, c, 1);
    case 783: return weib_pdf(a, b, c);
    case 832: return weib_quantile(a, b, c);
    case 731: return cbvnorm_eval(a, b, c);
    case 732: return bvnorm_pdf(a, b, c);
    // c is a yes-or-no switch, so its NA is caught before the comparison with zero turns it into a
    // plain bool. The first two arguments are exchanged for bessel_call.
    case 711: return IsNA(c) ? dNA : bessel_call(b, a, c != 0.0, 'I');
    case 712: return IsNA(c) ? dNA : bessel_call(b, a, c != 0.0, 'K');
    case 714: return IsNA(c) ? dNA : beta_der(a, b, dist_type_arg(c));
    case 716: return IsNA(c) ? dNA : beta_log_der(a, b, dist_type_arg(c));
    case 795: return incgamma_flag(b, a, c);
    case 797: return IsNA(c) ? dNA : gammainc_der(b, a, dist_type_arg(c));
    case 723:
      // Limits a to the range from b to c: 7 with bounds 0 and 5 gives 5. Reversed bounds raise an
      // error instead of being exchanged, while equal bounds are accepted and return that bound.
      if (IsNA(a) || IsNA(b) || IsNA(c)) return dNA;
      if (b > c) return domain_error(kErrBounds);
      return a < b ? b : (a > c ? c : a);
    // Just the condition is tested for NA. The chosen value is returned as it is, so an NA in the
    // branch not taken has no effect.
    case 1574: return IsNA(a) ? dNA : (a != 0.0 ? b : c);
    // Studentized range (q or p, df, means) with a single range.
    case 759: return tukey_cdf(a, 1, c, b, 0);
    case 760: return tukey_cdf(a, 1, c, b, 1);
    case 830: return tukey_quantile(a, 1, c, b, 0);
    default: return unknown("- distribution(", code, ")");
  }
}

double dist_call4(double a, double b, double c, double d, int code) {
  // Decoded once for all codes, but t matters just to the cases that test it. For 719 d is a
  // derivative type, and for the studentized range it is the number of ranges, so a t of -1 must
  // not end the call before the switch.
  const int t = dist_tail_flag(d);
  switch (code) {
    case 730: return beta_cdf(a, b, c, 1);  // the fourth argument is ignored
    case 719: return IsNA(d) ? dNA : beta_inc_der(a, b, c, dist_type_arg(d));
    case 739: return t < 0 ? dNA : fdist_cdf(a, b, c, t);
    case 729: case 717: return t < 0 ? dNA : beta_cdf(a, b, c, t);
    case 741: return t < 0 ? dNA : gamma_cdf(a, b, c, t);
    case 749: return t < 0 ? dNA : lognorm_cdf(a, b, c, t);
    case 754: return t < 0 ? dNA : pareto_cdf(a, b, c, t);
    case 761: return t < 0 ? dNA : unif_cdf(a, b, c, t);
    case 762: return t < 0 ? dNA : weib_cdf(a, b, c, t);
    // Studentized range (q or p, df, means, ranges); the upper form takes no tail flag.
    case 759: return tukey_cdf(a, d, c, b, 0);
    case 760: return tukey_cdf(a, d, c, b, 1);
    case 830: return tukey_quantile(a, d, c, b, 0);
    default: return unknown("- distribution ", code, "");
  }
}

// ---------------------------------------------------------------------------------------------
// Text comparisons

namespace {
std::atomic<bool> g_fold_case{false};

}  // namespace

void dist_set_string_case_folding(bool on) { g_fold_case.store(on); }

double str_compare_call(const std::string& s1_in, const std::string& s2_in, int code) {
  if (ErrorCode() != 0) return dNA;
  // Read once so that both texts are folded alike even if the setting changes during the call.
  const bool fold = g_fold_case.load();
  const std::string s1 = fold ? upper_ascii(s1_in) : s1_in;
  const std::string s2 = fold ? upper_ascii(s2_in) : s2_in;
  const bool e1 = s1.empty(), e2 = s2.empty();
  // The IE forms give -1 for a false comparison.
  const bool ie = code >= 1590 && code <= 1599;
  // Maps a truth value to the number for the family of the code: a false 1567 gives 0 and a false
  // 1595 gives -1. NA results are returned by the cases themselves and don't pass through here.
  auto result = [ie](bool v) { return v ? 1.0 : (ie ? -1.0 : 0.0); };
  // Ordering follows the current C locale, and the texts are read up to their first NUL character.
  // Equality here can differ from s1 == s2, which compares all characters.
  auto collate = [&]() { return std::strcoll(s1.c_str(), s2.c_str()); };
  switch (code) {
    case 277: case 1204: case 1564: case 1731: case 1596: return result(e1);
    case 1573: case 1707: case 1597: return result(!e1);
    // An empty text gives NA for these equality codes, whereas 1558 and its relatives compare
    // empty texts like others, so two empty texts count as equal there.
    case 1557: case 1590: return e1 || e2 ? dNA : result(s1 == s2);
    case 1571: case 1598: return e1 || e2 ? dNA : result(s1 != s2);
    case 1558: case 1591: return result(collate() == 0);
    case 1572: case 1599: return result(collate() != 0);
    case 1559: case 1592: return result(collate() >= 0);
    case 1560: case 1593: return result(collate() > 0);
    case 1565: case 1594: return result(collate() <= 0);
    case 1567: case 1595: return result(collate() < 0);
    // A code not listed gives 0 and sets no error, unlike the numeric dispatchers.
    default: return 0.0;
  }
}
