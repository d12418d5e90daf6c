// Reference values: mpmath 1.2.1 at 40 digits (Debian's python3-mpmath), unless noted.
#include <cmath>

#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/special_kernels.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using SpecialKernels = DistTest;
using GammaBeta = DistTest;
using ArgumentChecks = DistTest;

// The checks return 1 to reject an argument and 0 to accept it. The second argument of
// dist_check_count decides whether a whole number is required: 2.5 passes with 0 and fails with 1.
TEST_F(ArgumentChecks, CountPositiveProbability) {
  EXPECT_EQ(dist_check_count(0.0, 1), 0);
  EXPECT_EQ(dist_check_count(dNA, 1), 1);
  EXPECT_EQ(TakeError(), 0);  // NA rejected silently
  EXPECT_EQ(dist_check_count(-1.0, 0), 1);
  EXPECT_EQ(TakeError(), 603);
  EXPECT_EQ(dist_check_count(2.5, 0), 0);
  // Planting 42 first shows which codes replace a pending error and which give way to it.
  SetError(42);
  EXPECT_EQ(dist_check_count(2.5, 1), 1);
  EXPECT_EQ(TakeError(), 606);  // set even over a pending error
  SetError(42);
  // -2 is a whole number, so only the sign can be the cause of the rejection.
  EXPECT_EQ(dist_check_count(-2.0, 1), 1);
  EXPECT_EQ(TakeError(), 42);  // 603 only when none is pending
  EXPECT_EQ(dist_check_positive(0.0), 1);
  EXPECT_EQ(TakeError(), 603);
  // Anything above zero passes, however small; there is no tolerance around 0.
  EXPECT_EQ(dist_check_positive(1e-300), 0);
  EXPECT_EQ(dist_check_positive(HUGE_VAL), 1);  // infinity counts as NA
  // Reading 0 here, after 603 was read above, relies on TakeError clearing the code that it
  // returns.
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(dist_check_prob(1.0), 0);
  EXPECT_EQ(dist_check_prob(1.5), 1);
  EXPECT_EQ(TakeError(), 605);
  // Callers must handle three results: -1 for an NA flag, 0 for the lower tail and 1 for a nonzero
  // flag, negative ones included.
  EXPECT_EQ(dist_tail_flag(dNA), -1);
  EXPECT_EQ(dist_tail_flag(0.0), 0);
  EXPECT_EQ(dist_tail_flag(2.0), 1);
  EXPECT_EQ(dist_tail_flag(-1.0), 1);
}

TEST_F(SpecialKernels, ErfAndErfc) {
  // The complement needs its own reference values: from x = 10 on erf rounds to 1.0, yet erfc is
  // still 5.66e-296 at x = 26, and 1 - erf would give 0.
  struct { double x, erf, erfc; } cases[] = {
      {1e-10, 1.1283791670955126e-10, 0.999999999887162},
      {0.3, 0.3286267594591274, 0.6713732405408726},
      {0.46875, 0.49261347321793797, 0.507386526782062},
      {0.5, 0.5204998778130465, 0.4795001221869535},
      {1.0, 0.8427007929497149, 0.15729920705028513},
      {2.5, 0.999593047982555, 0.0004069520174449589},
      {4.0, 0.9999999845827421, 1.541725790028002e-08},
      {5.5, 0.9999999999999927, 7.357847917974398e-15},
      {10.0, 1.0, 2.088487583762545e-45},
      {26.0, 1.0, 5.663192408856143e-296},
      {-0.3, -0.3286267594591274, 1.3286267594591274},
      {-1.7, -0.9837904585907745, 1.9837904585907746},
      {-5.0, -0.9999999999984626, 1.9999999999984626},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(erf_fn(c.x), c.erf, 1e-15)) << c.x;
    EXPECT_TRUE(NearRel(erfc_fn(c.x), c.erfc, 2e-14)) << c.x;
    // The scaled complement agrees with exp(x^2) erfc(x).
    if (std::fabs(c.x) < 20) {
      // Mode 2 of erf_core returns the complement without its exponential factor. At x = 10 that
      // is exp(100) * 2.09e-45 = 0.0561, a value of ordinary size where erfc itself is tiny. Of
      // the rows above only x = 26 is skipped.
      EXPECT_TRUE(NearRel(erf_core(c.x, 2), std::exp(c.x * c.x) * c.erfc, 1e-13)) << c.x;
    }
  }
  // Infinite arguments are legitimate and give the limits; only NA gives NA.
  EXPECT_EQ(erf_fn(HUGE_VAL), 1.0);
  EXPECT_EQ(erf_fn(-HUGE_VAL), -1.0);
  EXPECT_EQ(erfc_fn(HUGE_VAL), 0.0);
  EXPECT_EQ(erfc_fn(-HUGE_VAL), 2.0);
  // The true value is near 1e-419, too small even for a subnormal.
  EXPECT_EQ(erfc_fn(31.0), 0.0);
  EXPECT_TRUE(IsNA(erf_fn(dNA)));
  // Beyond 30 the scaled complement keeps its asymptotic value 1/(x sqrt(pi)) (mpmath).
  EXPECT_TRUE(NearRel(erf_core(40.0, 2), 0.014100335983377814, 1e-14));
}

TEST_F(SpecialKernels, LogGammaRational) {
  // Tiny arguments behave like -ln x, hence 690.7755 for 1e-300, and whole numbers give log
  // factorials: ln 3! = 1.791759 for x = 4 and ln 11! = 17.5023 for x = 12.
  struct { double x, lg; } cases[] = {
      {1e-300, 690.7755278982137}, {1e-08, 18.42068073818021}, {0.1, 2.252712651734206},
      {0.5, 0.5723649429247001},   {0.6796875, 0.2862428123190013}, {0.6, 0.39823385806923495},
      {0.9, 0.06637623973474295},  {1.2, -0.08537409000331583}, {1.5, -0.12078223763524522},
      {2.5, 0.2846828704729192},   {3.7, 1.428072326665388},    {4.0, 1.791759469228055},
      {7.5, 7.534364236758733},    {12.0, 17.502307845873887},  {12.5, 18.734347511936445},
      {100.0, 359.1342053695754},  {1e5, 1051287.7089736569},   {1e10, 220258509288.81058},
      {1e300, 6.897755278982137e+302},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(lgamma_rational(c.x), c.lg, 5e-15)) << c.x;
    // log_gamma has an upper limit on its argument and returns NA beyond it. The rows, which end
    // at 1e300, stay below that limit.
    if (c.x < 2.5e305) {
      EXPECT_TRUE(NearRel(log_gamma(c.x), c.lg, 5e-15)) << c.x;
    }
  }
  EXPECT_TRUE(IsNA(lgamma_rational(-1.0)));
  // At the pole and on overflow this function returns infinity, while log_gamma returns NA for the
  // same arguments. At 3e305 the true value, about 3e305 * 702.4 = 2.1e308, exceeds the largest
  // double.
  EXPECT_EQ(lgamma_rational(0.0), HUGE_VAL);
  EXPECT_EQ(lgamma_rational(3e305), HUGE_VAL);
}

TEST_F(SpecialKernels, Log1pSeries) {
  // At 1e-10 the term x^2/2 = 5e-21 still changes the result, but x^3/3 = 3e-31 is below its last
  // bit, so two terms must match exactly.
  EXPECT_EQ(log1p_series(1e-10), 1e-10 - 5e-21);
  // The arguments reach past the small range on purpose: the plain power series of ln(1 + x)
  // diverges at 5, so larger values need another route.
  for (double x : {0.125, -0.125, 0.01, -0.07, 0.3, 5.0})
    EXPECT_TRUE(NearRel(log1p_series(x), std::log1p(x), 1e-15)) << x;
}

TEST_F(SpecialKernels, LogNormCdfDoesNotUnderflow) {
  // At x = -40 the probability itself, about 4e-350, would underflow and its logarithm would be
  // lost. At x = 8 the opposite danger shows: the log is about minus the other tail, -6.2e-16,
  // which a lower tail already rounded near 1 cannot supply accurately.
  struct { double x, lower, upper; } cases[] = {
      {-40.0, -804.6084420137538, 0.0},
      {-20.0, -203.91715537109727, 0.0},
      {-5.0, -15.064998393988725, -2.866516129637636e-07},
      {-1.0, -1.8410216450092636, -0.17275377902344988},
      {0.0, -0.6931471805599453, -0.6931471805599453},
      {0.5, -0.3689464152886564, -1.1759117615936185},
      {3.0, -0.0013508099647481938, -6.607726221510349},
      {8.0, -6.220960574271786e-16, -35.01343715991455},
      {40.0, 0.0, -804.6084420137538},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(log_norm_cdf(c.x, 0), c.lower, 1e-13)) << c.x;
    EXPECT_TRUE(NearRel(log_norm_cdf(c.x, 1), c.upper, 1e-13)) << c.x;
  }
  EXPECT_EQ(log_norm_cdf(2e10, 0), 0.0);
  // This far out -x^2/2 = -2e20 is all that counts; the remaining part, ln(x sqrt(2 pi)), is only
  // about 24.6 and vanishes in the rounding.
  EXPECT_TRUE(NearRel(log_norm_cdf(-2e10, 0), -2e20, 1e-15));
  // This variant takes the tail as a value that may itself be NA, and then the result is NA.
  EXPECT_TRUE(IsNA(log_norm_cdf_flag(1.0, dNA)));
}

TEST_F(SpecialKernels, BetaContinuedFractionStopsAtItsLimit) {
  // Far beyond any distribution's use the fraction needs more steps than it may take.
  EXPECT_TRUE(IsNA(beta_cf(0.4999999999, 1e16, 1e16)));
  // Running out of steps is reported as error 63 with an NA result, so a half-converged value
  // never passes for an answer. The point chosen lies just below the mean a/(a + b) = 0.5.
  EXPECT_EQ(TakeError(), 63);
}

TEST_F(GammaBeta, LogGammaEdges) {
  // Gamma is 1 at both 1 and 2, so the logarithm has to be an exact zero there; a relative
  // tolerance would be of no use.
  EXPECT_EQ(log_gamma(1.0), 0.0);
  EXPECT_EQ(log_gamma(2.0), 0.0);
  EXPECT_TRUE(NearRel(log_gamma(0.5), 0.57236494292470008, 1e-15));
  // 1/x would overflow for this subnormal argument, so the expected value comes from the logarithm
  // directly.
  EXPECT_EQ(log_gamma(1e-310), -std::log(1e-310));
  // Too large a finite argument gives NA silently, zero gives NA with error 603, and infinity
  // passes through.
  EXPECT_TRUE(IsNA(log_gamma(3e305)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(IsNA(log_gamma(0.0)));
  EXPECT_EQ(TakeError(), 603);
  EXPECT_EQ(log_gamma(HUGE_VAL), HUGE_VAL);
  // The auxiliary form agrees with Cody's on the whole range where they overlap.
  for (double x = 0.01; x < 40; x *= 1.07)
    EXPECT_TRUE(NearRel(log_gamma_body(x), lgamma_rational(x), 1e-14)) << x;
  // The Chebyshev series of the auxiliary function is extrapolated beyond x = 1.
  for (double x = -0.5; x <= 1.5; x += 0.0625)
    EXPECT_TRUE(NearRel(lngam1(x), std::lgamma(1 + x), x <= 1.0 ? 2e-15 : 2e-13)) << x;
}

TEST_F(GammaBeta, GammaFunction) {
  // Negative non-integers are valid: Gamma(-1.5) = Gamma(0.5)/((-1.5)(-0.5)) = 1.77245/0.75 =
  // 2.36327. The last row comes close to the overflow limit near 171.6.
  struct { double x, g; } cases[] = {
      {-1.5, 2.363271801207355},    {-0.3, -4.326851108825193},   {0.2, 4.590843711998803},
      {0.5, 1.772453850905516},     {1.7, 0.9086387328532904},    {4.5, 11.631728396567448},
      {5.0, 24.0},                  {10.3, 716430.6890623764},    {20.5, 5.406242982335075e+17},
      {25.2, 1.1773305979904145e+24}, {100.5, 9.320963104082716e+156}, {170.5, 5.56209241456e+305},
  };
  // Above 20 the exponential of the Stirling form carries the rounding of x log x.
  for (const auto& c : cases) EXPECT_TRUE(NearRel(gamma_fn(c.x), c.g, c.x > 20 ? 6e-14 : 2e-15)) << c.x;
  EXPECT_EQ(gamma_fn(5.0), 24.0);
  // The poles at zero and the negative integers give a silent NA, but overflow, as for 199! here,
  // sets error 60.
  EXPECT_TRUE(IsNA(gamma_fn(-2.0)));
  EXPECT_TRUE(IsNA(gamma_fn(0.0)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(IsNA(gamma_fn(200.0)));
  EXPECT_EQ(TakeError(), 60);
  SetError(5);
  EXPECT_TRUE(IsNA(gamma_fn(3.0)));  // a pending error gives NA
  ClearError();
}

TEST_F(GammaBeta, DigammaTrigamma) {
  // The row for x = 1 holds known constants: minus Euler's constant and pi^2/6.
  struct { double x, psi, psi1; } cases[] = {
      {0.3, -3.502524222200133, 12.245364546107732},
      {1.0, -0.5772156649015329, 1.6449340668482264},
      {2.5, 0.7031566406452432, 0.49035775610023485},
      {8.4, 2.067528531019136, 0.12641419485236854},
      {10.0, 2.251752589066721, 0.10516633568168575},
      {50.0, 3.901989673427892, 0.020201333226697125},
  };
  // AS 103 and AS 121 carry about nine digits (their truncated asymptotic series).
  for (const auto& c : cases) {
    EXPECT_NEAR(digamma(c.x), c.psi, 1e-9) << c.x;
    EXPECT_NEAR(trigamma(c.x), c.psi1, 5e-9) << c.x;
  }
  // For small x only the leading terms remain, -0.5772156649 - 1/x here and 1/x^2 for trigamma.
  // The tolerance of 1e-15 pins these short forms: adding pi^2/6 to 1e10 would already shift the
  // result by 1.6e-10 relative.
  EXPECT_TRUE(NearRel(digamma(1e-6), -0.5772156649 - 1e6, 1e-15));
  EXPECT_TRUE(NearRel(trigamma(1e-5), 1e10, 1e-15));
  EXPECT_TRUE(IsNA(digamma(-1.0)));
  EXPECT_EQ(TakeError(), 603);
  // The derivative of Gamma is Gamma(x) psi(x), which is 0.934735 at 2.5.
  EXPECT_NEAR(gamma_der(2.5), 1.329340388179137 * 0.7031566406452432, 1e-9);
}

TEST_F(GammaBeta, FactorialsAndBinomials) {
  EXPECT_EQ(fact_fn(0), 1.0);
  EXPECT_EQ(fact_fn(10), 3628800.0);
  // 20! has enough factors of two to fit a double exactly, so equality is a fair demand; 31! below
  // is compared with a tolerance.
  EXPECT_EQ(fact_fn(20), 2432902008176640000.0);
  EXPECT_TRUE(NearRel(fact_fn(31), 8.22283865417792281772556288e33, 1e-13));
  EXPECT_TRUE(IsNA(fact_fn(2.5)));
  EXPECT_EQ(TakeError(), 606);
  EXPECT_TRUE(NearRel(factlog_fn(100), 363.73937555556347, 1e-15));
  EXPECT_EQ(binom_coef(10, 3), 120.0);
  EXPECT_EQ(binom_coef(52, 5), 2598960.0);
  EXPECT_EQ(binom_coef(7, 7), 1.0);
  // Choosing more items than there are is an error, 61, and not a count of zero.
  EXPECT_TRUE(IsNA(binom_coef(5, 7)));
  EXPECT_EQ(TakeError(), 61);
  // This value has more significant bits than a double holds, so only integer arithmetic can
  // deliver it.
  EXPECT_EQ(int_binom_coef(61, 30), 232714176627630544LL);
  EXPECT_EQ(int_binom_coef(70, 5), 12103014LL);
  // -1 signals that the result does not fit 64 bits: C(100, 50) is about 1e29. The size of n alone
  // is no obstacle, as C(100, 3) = 161700 shows.
  EXPECT_EQ(int_binom_coef(100, 50), -1);
  EXPECT_EQ(int_binom_coef(100, 3), 161700);
  EXPECT_EQ(int_binom_coef(5, 0), 1);
}

TEST_F(GammaBeta, BetaFunctionAndDerivatives) {
  // B(2.5, 1.5) = 3 pi/48 (closed form).
  EXPECT_TRUE(NearRel(beta_fn(2.5, 1.5), 3 * M_PI / 48, 1e-14));
  EXPECT_EQ(beta_fn(1e-3, 800) > 0, true);
  EXPECT_EQ(beta_fn(2000, 2000), 0.0);  // log below -708
  // For tiny arguments B(a, b) is about 1/a + 1/b, here 2e310, so this overflow sets error 60,
  // whereas the underflow above quietly gives 0.
  EXPECT_TRUE(IsNA(beta_fn(1e-310, 1e-310)));
  EXPECT_EQ(TakeError(), 60);
  // d ln B/da = psi(a) - psi(a + b); mpmath for a = 2, b = 3.
  EXPECT_NEAR(beta_log_der(2, 3, 1), -1.0833333333333333, 1e-9);
  EXPECT_NEAR(beta_der(2, 3, 1), -1.0833333333333333 / 12, 1e-9);
  // d2B/da db by finite differences of the closed form B(a, b).
  const double h = 1e-4;
  auto B = [](double a, double b) { return std::exp(std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b)); };
  // The four-point difference cancels the lower-order terms, leaving an error of order h^2 = 1e-8,
  // well inside the tolerance of 1e-6.
  const double fd = (B(2 + h, 3 + h) - B(2 + h, 3 - h) - B(2 - h, 3 + h) + B(2 - h, 3 - h)) / (4 * h * h);
  EXPECT_NEAR(beta_der(2, 3, 4), fd, 1e-6);
  EXPECT_TRUE(IsNA(beta_der(2, 3, 6)));
  EXPECT_EQ(TakeError(), 188);
  EXPECT_EQ(CurrentErrorState().code, 0);
}

TEST_F(GammaBeta, IncompleteBeta) {
  // Small whole parameters can be checked by hand: I_0.1(2, 3) = 0.06 - 0.008 + 0.0003 = 0.0523.
  // The rows (0.001, 2, 50) and (0.999, 50, 2) mirror each other, since I_x(a, b) = 1 - I_(1-x)(b,
  // a), so their tails trade places.
  struct { double x, a, b, lower, upper; } cases[] = {
      {0.5, 1.0, 1.0, 0.5, 0.5},
      {0.1, 2.0, 3.0, 0.052300000000000006, 0.9477},
      {0.9, 2.0, 3.0, 0.9963, 0.0036999999999999976},
      {1e-10, 0.5, 0.5, 6.366197723781917e-06, 0.9999936338022762},
      {0.9999999999, 0.5, 0.5, 0.9999936338020129, 6.366197987152692e-06},
      {0.001, 2.0, 50.0, 0.0012340903931170825, 0.9987659096068829},
      {0.999, 50.0, 2.0, 0.9987659096068829, 0.0012340903931170846},
      {0.3, 0.01, 0.02, 0.6611784272511073, 0.3388215727488927},
      {0.5, 200.0, 300.0, 0.9999964565197356, 3.543480264392538e-06},
      {0.4, 1000.0, 1500.0, 0.5010858488742157, 0.4989141511257843},
      {1e-05, 3.0, 10000.0, 0.0001547005776631899, 0.9998452994223368},
      {0.2, 0.001, 5.0, 0.9997834456464276, 0.00021655435357234194},
  };
  for (const auto& c : cases) {
    // The prefactor's log-gamma differences lose a few digits for large parameters.
    const double tol = c.a + c.b > 400 ? 1e-11 : 1e-13;
    EXPECT_TRUE(NearRel(beta_inc(c.x, c.a, c.b, 0), c.lower, tol)) << c.x << " " << c.a;
    EXPECT_TRUE(NearRel(beta_inc(c.x, c.a, c.b, 1), c.upper, tol)) << c.x << " " << c.a;
  }
  EXPECT_EQ(beta_inc(0, 2, 3, 1), 1.0);
  EXPECT_EQ(beta_inc(1, 2, 3, 0), 1.0);
  // beta_cdf accepts any x and gives the exact tail outside [0, 1], while beta_inc rejects such an
  // x with error 605.
  EXPECT_EQ(beta_cdf(-1, 2, 3, 0), 0.0);
  EXPECT_EQ(beta_cdf(2, 2, 3, 1), 0.0);
  EXPECT_TRUE(IsNA(beta_inc(1.5, 2, 3, 0)));
  EXPECT_EQ(TakeError(), 605);
  EXPECT_TRUE(IsNA(beta_inc(0.5, 0, 3, 0)));
  EXPECT_EQ(TakeError(), 603);
}

TEST_F(GammaBeta, IncompleteBetaDerivatives) {
  for (int type = 1; type <= 9; type++) EXPECT_EQ(beta_inc_der(0.0, 2, 3, type), 0.0);
  EXPECT_TRUE(IsNA(beta_inc_der(0.3, 2, 3, 10)));
  EXPECT_EQ(TakeError(), 188);
  // I_x(2, 3) = 6x^2 - 8x^3 + 3x^4: its x-derivatives in closed form.
  const double x = 0.3;
  // Type 1 is the density 12x(1 - x)^2, 1.764 at x = 0.3, and type 4 is its slope, 12 - 14.4 +
  // 3.24 = 0.84.
  EXPECT_TRUE(NearRel(beta_inc_der(x, 2, 3, 1), 12 * x - 24 * x * x + 12 * x * x * x, 1e-13));
  EXPECT_TRUE(NearRel(beta_inc_der(x, 2, 3, 4), 12 - 48 * x + 36 * x * x, 1e-12));
  // Parameter derivatives against central differences of the function itself.
  const double h = 1e-5;
  // Types 2 and 3 are the first derivatives in a and b, type 5 the mixed one in x and a, and type
  // 7 the second one in a.
  const double da = (beta_inc(x, 2 + h, 3, 0) - beta_inc(x, 2 - h, 3, 0)) / (2 * h);
  const double db = (beta_inc(x, 2, 3 + h, 0) - beta_inc(x, 2, 3 - h, 0)) / (2 * h);
  EXPECT_NEAR(beta_inc_der(x, 2, 3, 2), da, 1e-6);
  EXPECT_NEAR(beta_inc_der(x, 2, 3, 3), db, 1e-6);
  const double dxa = (beta_inc_der(x, 2 + h, 3, 1) - beta_inc_der(x, 2 - h, 3, 1)) / (2 * h);
  EXPECT_NEAR(beta_inc_der(x, 2, 3, 5), dxa, 1e-6);
  // A second difference divides rounding errors by the squared step, so the step is 1e-3 here:
  // 1e-16/1e-6 stays small, while h = 1e-5 would magnify them to about 1e-6.
  const double daa = (beta_inc(x, 2 + 1e-3, 3, 0) - 2 * beta_inc(x, 2, 3, 0) + beta_inc(x, 2 - 1e-3, 3, 0)) / 1e-6;
  EXPECT_NEAR(beta_inc_der(x, 2, 3, 7), daa, 1e-4);
}

TEST_F(GammaBeta, InverseIncompleteBeta) {
  struct { double p, a, b, x; } cases[] = {
      {0.5, 2.0, 2.0, 0.5},
      {0.05, 2.0, 3.0, 0.09761146288641434},
      {0.95, 2.0, 3.0, 0.7513953742698184},
      {0.01, 0.5, 0.5, 0.0002467198171342215},
      {0.999, 0.3, 4.0, 0.713443701515207},
      {1e-08, 5.0, 0.7, 0.029224791645170722},
      {0.3, 50.0, 70.0, 0.39269870751676844},
      {0.7, 0.02, 0.03, 0.9999336925210598},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearRel(beta_inc_inv(c.p, c.a, c.b), c.x, 1e-10)) << c.p;
  bool swapped = false;
  // With the pointer passed, the caller learns that the mirrored problem was solved and has to
  // undo it: here the returned x satisfies I_x(3, 2) = 0.1, and the quantile for (2, 3) is 1 - x.
  // The calls above, without the pointer, get the quantile itself.
  const double x = beta_inc_inv(0.9, 2, 3, &swapped);
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(NearRel(beta_inc(x, 3, 2, 0), 0.1, 1e-12));  // the solution of the swapped problem
  EXPECT_EQ(beta_inc_inv(1, 2, 3), 1.0);
  EXPECT_EQ(beta_inc_inv(0, 2, 3), 0.0);
  // Far lower tails that the linear-scale steps cannot resolve, or where their scaled step
  // overflows (a = 1e4, b = 0.01), or where the distribution is sharply peaked.
  struct { double p, a, b; } tails[] = {
      {1e-60, 0.3, 0.5}, {1e-80, 0.3, 0.01}, {1e-104, 1e4, 0.01}, {1e-100, 1e4, 1e5}, {1e-200, 2, 3},
  };
  // No reference quantiles are listed for these tails; the result is put back into beta_inc and
  // must reproduce p.
  for (const auto& t : tails) {
    const double x = beta_inc_inv(t.p, t.a, t.b);
    EXPECT_TRUE(NearRel(beta_inc(x, t.a, t.b, 0), t.p, 1e-8)) << t.p << " " << t.a << " " << t.b;
  }
  // The inversions above, the difficult tails included, must not leave an error behind even where
  // their first steps fail.
  EXPECT_EQ(TakeError(), 0);
  // Round trip over a grid.
  for (double a : {0.2, 1.0, 3.5, 40.0})
    for (double b : {0.3, 2.0, 25.0})
      for (double p = 0.01; p < 1; p += 0.07)
        EXPECT_TRUE(NearRel(beta_inc(beta_inc_inv(p, a, b), a, b, 0), p, 1e-9)) << a << " " << b << " " << p;
}

}  // namespace
