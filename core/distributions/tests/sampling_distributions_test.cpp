// Reference values: mpmath 1.2.1 at 50 digits (quantiles by bisection on mpmath's distribution
// functions); the large-df values from scipy 1.10.1 (Debian's python3-scipy).
#include <cmath>

#include "core/distributions/sampling_distributions.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using Normal = DistTest;
using ChiSquare = DistTest;
using StudentT = DistTest;
using FDist = DistTest;
using TestPValues = DistTest;

// The last argument of norm_cdf picks the tail, 0 for lower and 1 for upper. Each row holds both,
// because 1 - lower would lose a small upper tail: at x = 9 the lower value rounds to 1.0 while
// the upper is still 1.13e-19.
TEST_F(Normal, DistributionFunction) {
  struct { double x, lower, upper; } cases[] = {
      {-37.5, 4.605353009581955e-308, 1.0},
      {-20.0, 2.7536241186062337e-89, 1.0},
      {-8.0, 6.220960574271784e-16, 0.9999999999999993},
      {-1.5, 0.06680720126885807, 0.9331927987311419},
      {0.3, 0.6179114221889527, 0.3820885778110474},
      {2.0, 0.9772498680518208, 0.02275013194817921},
      {5.0, 0.9999997133484281, 2.866515718791939e-07},
      {9.0, 1.0, 1.1285884059538405e-19},
  };
  for (const auto& c : cases) {
    // Near the underflow threshold the last digits go.
    EXPECT_TRUE(NearRel(norm_cdf(c.x, 0), c.lower, c.x < -30 ? 1e-12 : 1e-13)) << c.x;
    // The upper tail keeps the tight tolerance in all rows, as its smallest value here, 1.13e-19
    // at x = 9, is far from underflow.
    EXPECT_TRUE(NearRel(norm_cdf(c.x, 1), c.upper, 1e-13)) << c.x;
  }
  // By symmetry the value at 0 is exactly one half, so no rounding is tolerated.
  EXPECT_EQ(norm_cdf(0, 0), 0.5);
  // Subnormal numbers near 2.9e-316 lie about 1.7e-8 apart in relative terms, so there are only
  // about eight digits to compare.
  EXPECT_TRUE(NearRel(norm_cdf(-38, 0), 2.88542835e-316, 1e-8));  // subnormal, still positive
  // The true tail at -43 is near 1e-404, below the smallest subnormal 4.9e-324, so it must come
  // out as an exact zero and its complement at +43 as an exact one.
  EXPECT_EQ(norm_cdf(-43, 0), 0.0);
  EXPECT_EQ(norm_cdf(43, 0), 1.0);
  EXPECT_TRUE(IsNA(norm_cdf(dNA, 0)));
  EXPECT_TRUE(NearRel(norm_pdf(1.5), 0.12951759566589174, 1e-15));
  // exp(-800) is about 1e-348, which no double can hold, so the density is an exact zero.
  EXPECT_EQ(norm_pdf(40), 0.0);
}

TEST_F(Normal, Quantile) {
  struct { double p, z; } cases[] = {
      {1e-300, -37.0470962993612}, {1e-100, -21.273453560965326}, {1e-20, -9.262340089798407},
      {1e-05, -4.264890793922825}, {0.01, -2.326347874040841},    {0.025, -1.9599639845400543},
      {0.3, -0.5244005127080408},  {0.6, 0.2533471031357997},     {0.975, 1.9599639845400538},
      {0.999, 3.090232306167813},  {0.999999999999, 7.0344869100478356},
  };
  // AS 241 is accurate to about 1e-16 relative; p = 1 - 1e-12 itself carries 1e-4 of rounding.
  for (const auto& c : cases) EXPECT_TRUE(NearRel(norm_quantile(c.p), c.z, c.p > 0.9999 ? 1e-10 : 1e-15)) << c.p;
  // The expected value is zero, where a relative comparison has no scale, so the median is
  // compared exactly.
  EXPECT_EQ(norm_quantile(0.5), 0.0);
  // At p = 0 and p = 1 the quantile is infinite. The result is NA but no error is set; only a p
  // outside [0, 1], such as 1.2, raises 605.
  EXPECT_TRUE(IsNA(norm_quantile(0)));
  EXPECT_TRUE(IsNA(norm_quantile(1)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(IsNA(norm_quantile(1.2)));
  EXPECT_EQ(TakeError(), 605);
  // The round trip covers points that the table leaves out. Starting at 1e-6 rather than 0 avoids
  // the endpoint, where the quantile is NA; the last p is about 0.986.
  for (double p = 1e-6; p < 1; p += 0.0173) EXPECT_TRUE(NearRel(norm_cdf(norm_quantile(p), 0), p, 1e-13)) << p;
}

TEST_F(ChiSquare, DistributionAndDensity) {
  // The row with df = 2 can be checked by hand: the upper tail is exp(-x/2) and the density is
  // half of that, so x = 1e-5 gives 0.499997500006. Non-integer df are valid input too.
  struct { double x, df, lower, upper, pdf; } cases[] = {
      {3.84, 1.0, 0.9499564787512949, 0.050043521248705106, 0.02984688748306056},
      {0.001, 0.5, 0.16495975076841285, 0.8350402492315872, 41.22344464937346},
      {10.0, 3.0, 0.9814338645369568, 0.018566135463043233, 0.008500366602520341},
      {150.0, 100.0, 0.9990960679576459, 0.0009039320423540091, 0.00016625736749919078},
      {1e-05, 2.0, 4.999987500020834e-06, 0.9999950000125, 0.49999750000625},
      {500.0, 400.0, 0.9995177872404065, 0.00048221275959343376, 5.242671062136943e-05},
      {30.0, 2.5, 0.9999993252508148, 6.747491852005869e-07, 3.3208901255400795e-07},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(chisq_cdf(c.x, c.df, 0), c.lower, 1e-13)) << c.x;
    EXPECT_TRUE(NearRel(chisq_cdf(c.x, c.df, 1), c.upper, 1e-12)) << c.x;
    EXPECT_TRUE(NearRel(chisq_pdf(c.x, c.df), c.pdf, 1e-12)) << c.x;
  }
  // Below and at the lower end of the support the tails are exactly 0 and 1, and a negative x is
  // no error.
  EXPECT_EQ(chisq_cdf(-1, 3, 1), 1.0);
  EXPECT_EQ(chisq_cdf(0, 3, 0), 0.0);
  // The p-value is the upper tail, bit for bit.
  EXPECT_EQ(chisq_pvalue(10, 3), chisq_cdf(10, 3, 1));
  // df >= 1e14: the normal approximation (scipy gives 0.0126737 for df = 1e15, x = df + 1e8).
  EXPECT_NEAR(chisq_cdf(1e15 + 1e8, 1e15, 1), 0.012673661291398472, 1e-4);
  EXPECT_TRUE(IsNA(chisq_cdf(1, -2, 0)));
  EXPECT_EQ(TakeError(), 603);
}

TEST_F(ChiSquare, Quantile) {
  // For df = 2 the quantile is -2 ln(1 - p), so p = 0.3 gives -2 ln 0.7 = 0.71335.
  struct { double p, df, x; } cases[] = {
      {0.95, 1.0, 3.8414588206941245},  {0.99, 0.1, 2.175254800183619},
      {0.5, 0.1, 1.1147756881492495e-06}, {0.05, 3.0, 0.3518463177492714},
      {0.999, 10.0, 29.588298445074418}, {1e-06, 4.0, 0.002829761322958686},
      {0.5, 250.0, 249.33365030643904},  {0.9, 0.5, 1.5007857444736714},
      {0.975, 30.0, 46.97924224367115},  {0.3, 2.0, 0.7133498878774647},
  };
  // AS 91 stops at a relative step of 5e-7; its last step is of third order.
  for (const auto& c : cases) EXPECT_TRUE(NearRel(chisq_quantile(c.p, c.df), c.x, 1e-9)) << c.p << " " << c.df;
  // Unlike norm_quantile, which gives a silent NA at p = 1, this one also sets error 60. At p = 0
  // it returns the lower end of the support.
  EXPECT_TRUE(IsNA(chisq_quantile(1, 3)));
  EXPECT_EQ(TakeError(), 60);
  EXPECT_EQ(chisq_quantile(0, 3), 0.0);
  for (double df : {0.3, 1.0, 4.0, 17.0, 300.0})
    for (double p = 0.01; p < 1; p += 0.049)
      EXPECT_TRUE(NearRel(chisq_cdf(chisq_quantile(p, df), df, 0), p, 1e-6)) << df << " " << p;
}

TEST_F(ChiSquare, QuantileWhereTheTaylorStepsFail) {
  // AS 91's Taylor steps diverge here (p = 1e-10, df = 29.4322), leave the domain (df = 21.4834)
  // or start from an overflowing value (df = 365.247); the quantile is still found.
  struct { double p, df, x; } cases[] = {
      {1e-10, 29.4322, 2.896465750847331},
      {3.1622776601683795e-08, 21.4834, 2.10814149934041},
      {1e-300, 365.247, 3.1453280185563917},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(chisq_quantile(c.p, c.df), c.x, 1e-9)) << c.df;
    // Recovering from failed steps counts as success, so no error may stay pending after a row.
    EXPECT_EQ(TakeError(), 0);
  }
}

TEST_F(StudentT, DistributionAndDensity) {
  // With df = 1 the lower tail is 1/2 + atan(t)/pi, which gives 0.85242 at t = 2, and the density
  // is 1/(pi (1 + t^2)) = 1/(5 pi).
  struct { double t, df, lower, upper, pdf; } cases[] = {
      {2.0, 1.0, 0.8524163823495667, 0.14758361765043326, 0.06366197723675814},
      {-3.0, 2.5, 0.03628804777451592, 0.9637119522254841, 0.0250410669313931},
      {0.5, 10.0, 0.6860531971285135, 0.31394680287148646, 0.33969513635207776},
      {1.96, 1000.0, 0.9748634075221256, 0.02513659247787436, 0.058529428361493746},
      {-40.0, 3.0, 1.7190340394579263e-05, 0.9999828096596054, 1.2873450289638433e-06},
      {6.0, 50.0, 0.9999998905530257, 1.0944697425399964e-07, 3.9152846521362907e-07},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(tdist_cdf(c.t, c.df, 0), c.lower, 1e-12)) << c.t;
    EXPECT_TRUE(NearRel(tdist_cdf(c.t, c.df, 1), c.upper, 1e-12)) << c.t;
    EXPECT_TRUE(NearRel(tdist_pdf(c.t, c.df), c.pdf, 1e-12)) << c.t;
  }
  // The two-sided value depends on |t| only, so t = -2 gives twice the upper tail at +2.
  EXPECT_TRUE(NearRel(tdist_pvalue2(-2.0, 1.0), 2 * 0.14758361765043326, 1e-12));
  // Close to zero the function follows its tangent line. The cubic term left out is about 9e-9
  // here, far above rounding, so exact equality holds only while this t takes the linear form.
  EXPECT_EQ(tdist_cdf(0.005, 10, 0), 0.5 + 0.005 * tdist_pdf(0, 10));
  // df = 1e9 blends toward the normal tail (scipy: t 0.022750132083, normal 0.022750131948).
  EXPECT_NEAR(tdist_cdf(2, 1e9, 1), 0.022750132083156665, 1e-9);
}

TEST_F(StudentT, Quantile) {
  // For df = 1 the quantile is tan(pi (p - 1/2)), so p = 0.975 gives 12.7062.
  struct { double p, df, t; } cases[] = {
      {0.975, 1.0, 12.706204736174694}, {0.975, 2.0, 4.302652729749462},
      {0.995, 3.0, 5.840909309733355},  {0.9, 0.5, 10.27032441023451},
      {0.05, 5.0, -2.0150483733330242}, {0.999, 1.5, 52.184430008992614},
      {1e-06, 2.0, -707.1057205259339}, {0.7, 30.0, 0.5300190039065044},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearRel(tdist_quantile(c.p, c.df), c.t, 1e-10)) << c.p << " " << c.df;
  EXPECT_EQ(tdist_quantile(0.5, 5), 0.0);
  // Both ends are infinite and give NA without an error, as for the normal quantile.
  EXPECT_TRUE(IsNA(tdist_quantile(0, 5)));
  EXPECT_TRUE(IsNA(tdist_quantile(1, 5)));
  EXPECT_EQ(TakeError(), 0);
  // Beyond df = 1e5 the quantile interpolates toward the normal one (scipy: 1.959964221767).
  EXPECT_NEAR(tdist_quantile(0.975, 1e7), 1.959964221767205, 1e-8);
  for (double df : {0.7, 3.0, 40.0})
    for (double p = 0.02; p < 1; p += 0.06)
      EXPECT_TRUE(NearRel(tdist_cdf(tdist_quantile(p, df), df, 0), p, 1e-11)) << df << " " << p;
}

TEST_F(FDist, DistributionAndDensity) {
  // For d1 = 2 the upper tail is (1 + 2x/d2)^(-d2/2): x = 4.5 and d2 = 10 give 1.9^-5 = 0.040386.
  struct { double x, d1, d2, lower, upper, pdf; } cases[] = {
      {1.0, 1.0, 1.0, 0.5, 0.5, 0.15915494309189535},
      {4.5, 2.0, 10.0, 0.9596138926593808, 0.04038610734061926, 0.021255845968746977},
      {0.3, 5.0, 3.0, 0.11395114580927823, 0.8860488541907218, 0.5928008666055019},
      {2.5, 30.0, 40.0, 0.9964479682076697, 0.0035520317923302953, 0.012286154918042575},
      {100.0, 1.0, 2.0, 0.9901475429766743, 0.00985245702332569, 9.707328852712493e-05},
      {1.1, 200.0, 300.0, 0.7728736711229193, 0.2271263288770807, 2.1333802808026467},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(fdist_cdf(c.x, c.d1, c.d2, 0), c.lower, 1e-12)) << c.x;
    EXPECT_TRUE(NearRel(fdist_cdf(c.x, c.d1, c.d2, 1), c.upper, 1e-12)) << c.x;
    EXPECT_TRUE(NearRel(fdist_pdf(c.x, c.d1, c.d2), c.pdf, 1e-12)) << c.x;
  }
  EXPECT_EQ(fdist_cdf(0, 3, 4, 1), 1.0);
  // A small lower tail survives: P(F(1/2, 1/2) <= x) = (2/pi) asin(sqrt(x/(1 + x))) (closed form).
  EXPECT_TRUE(NearRel(fdist_cdf(1e-20, 1, 1, 0), 2 / M_PI * std::asin(std::sqrt(1e-20 / (1 + 1e-20))), 1e-12));
  // Normal approximation for both df >= 1e6, chi-square blend for df1 = 1e12 (scipy values).
  EXPECT_NEAR(fdist_cdf(1.001, 2e6, 3e6, 0), 0.7806296228524623, 1e-3);
  // With such a large df1 the numerator is practically 1, so F <= 1.5 means a chi-square with 5 df
  // of at least 5/1.5 = 3.33, which has probability 0.6487.
  EXPECT_NEAR(fdist_cdf(1.5, 1e12, 5, 0), 0.6487423165080696, 1e-6);
}

TEST_F(FDist, Quantile) {
  // F with (1, d2) df is the square of t with d2 df, which ties the tables together: 161.4476 is
  // 12.7062 squared, the t quantile at 0.975 for df = 1.
  struct { double p, d1, d2, x; } cases[] = {
      {0.95, 1.0, 1.0, 161.4476387975882}, {0.95, 2.0, 3.0, 9.552094495921153},
      {0.99, 1.0, 2.0, 98.50251256281398}, {0.5, 4.0, 6.0, 0.9419132654862229},
      {0.05, 10.0, 20.0, 0.3604881357605583}, {0.999, 3.0, 1.5, 7763.4633398865635},
      {0.9, 100.0, 100.0, 1.2934390125423705},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearRel(fdist_quantile(c.p, c.d1, c.d2), c.x, 1e-10)) << c.p;
  // The infinite quantile at p = 1 sets error 60, as in chisq_quantile.
  EXPECT_TRUE(IsNA(fdist_quantile(1, 3, 4)));
  EXPECT_EQ(TakeError(), 60);
  EXPECT_EQ(fdist_quantile(0, 3, 4), 0.0);
  // In the same limit the quantile is 5 divided by the 0.1 quantile of a chi-square with 5 df,
  // 5/1.6103 = 3.105.
  EXPECT_NEAR(fdist_quantile(0.9, 1e12, 5), 3.1049960880064287, 1e-5);
}

TEST_F(TestPValues, CoefficientTests) {
  double t = 0;
  // With a zero standard error the statistic is undefined: a zero estimate gives p = 1 and a
  // nonzero one p = 0. As t starts at 0, finding NA in it proves that the call stored it.
  EXPECT_EQ(ttest_pvalue(0, 0, 10, &t, 0), 1.0);
  EXPECT_TRUE(IsNA(t));
  EXPECT_EQ(ttest_pvalue(2, 0, 10, &t, 0), 0.0);
  // The statistic is estimate over standard error, 2/1 = 2. The last argument picks the
  // alternative: 0 two-sided, 1 upper tail, 2 lower tail.
  EXPECT_TRUE(NearRel(ttest_pvalue(2, 1, 1, &t, 0), 2 * 0.14758361765043326, 1e-12));
  EXPECT_EQ(t, 2.0);
  EXPECT_TRUE(NearRel(ttest_pvalue(2, 1, 1, &t, 1), 0.14758361765043326, 1e-12));
  EXPECT_TRUE(NearRel(ttest_pvalue(2, 1, 1, &t, 2), 0.8524163823495667, 1e-12));
  // An unknown alternative gives NA without an error here, whereas ztest_pvalue below sets 500 for
  // it.
  EXPECT_TRUE(IsNA(ttest_pvalue(2, 1, 1, &t, 5)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(IsNA(ttest_pvalue(2, -1, 1, &t, 0)));
  EXPECT_EQ(TakeError(), 603);
  double z = 0;
  // The sign of z is kept in the output, while the two-sided p-value uses |z|: 2 * 0.02275 =
  // 0.0455.
  EXPECT_TRUE(NearRel(ztest_pvalue(-2, 1, &z, 0), 2 * 0.02275013194817921, 1e-13));
  EXPECT_EQ(z, -2.0);
  EXPECT_TRUE(IsNA(ztest_pvalue(1, 1, &z, 5)));
  EXPECT_EQ(TakeError(), 500);
}

}  // namespace
