// Reference values: mpmath 1.2.1 at 40 digits (Debian's python3-mpmath); inverses by bisection
// on mpmath's regularised incomplete gamma, derivatives by mpmath's numerical differentiation.
#include <cmath>

#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using IncompleteGamma = DistTest;

// Both tails have their own reference and relative tolerance. For a = 0.1, x = 50 the upper tail
// is 5.9e-25, which 1 - p could not deliver because p rounds to 1.
TEST_F(IncompleteGamma, RatiosAgainstReference) {
  struct { double a, x, p, q; } cases[] = {
      {1.0, 1.0, 0.6321205588285577, 0.36787944117144233},
      {0.5, 0.1, 0.345279153981423, 0.654720846018577},
      {0.5, 3.0, 0.9856941215645704, 0.01430587843542964},
      {2.0, 1.0, 0.26424111765711533, 0.7357588823428847},
      {3.0, 0.1, 0.00015465307026467167, 0.9998453469297354},
      {12.0, 3.0, 7.13866289742066e-05, 0.9999286133710258},
      {20.0, 19.0, 0.4393926106084916, 0.5606073893915084},   // uniform expansion
      {20.0, 31.0, 0.985587899686552, 0.014412100313447957},  // continued fraction
      {30.0, 25.0, 0.18210391597745512, 0.8178960840225449},
      {100.0, 90.0, 0.15822098918643016, 0.8417790108135699},
      {100.0, 110.0, 0.8417213299399129, 0.15827867006008708},
      {0.001, 0.01, 0.9959694030335131, 0.0040305969664868446},  // Taylor series of Q
      {5.5, 5.5, 0.5567367215735347, 0.4432632784264653},
      {0.1, 50.0, 1.0, 5.891960493418554e-25},
      {1000.0, 1100.0, 0.99894067674607, 0.0010593232539299773},
      {200.0, 30.0, 3.703922343063168e-93, 1.0},
      {10000.0, 10000.0, 0.5013298083399552, 0.4986701916600448},
      {12.0, 3.6, 0.0003703219512663578, 0.9996296780487336},
      {15.0, 6.0, 0.001400353833361895, 0.9985996461666381},
      {3.5, 20.0, 0.9999987412096126, 1.2587903873713088e-06},
      {30.0, 40.0, 0.9567713178482644, 0.043228682151735566},
  };
  for (const auto& c : cases) {
    // The last argument picks the tail: 0 for the lower ratio P, 1 for the upper ratio Q.
    EXPECT_TRUE(NearRel(incgamma(c.a, c.x, 0), c.p, 1e-13)) << c.a << " " << c.x;
    EXPECT_TRUE(NearRel(incgamma(c.a, c.x, 1), c.q, 1e-13)) << c.a << " " << c.x;
  }
}

TEST_F(IncompleteGamma, EdgesAndArguments) {
  // At x = 0 the whole mass lies above, so Q = 1 and P = 0 exactly.
  EXPECT_EQ(incgamma(3, 0, 1), 1.0);
  EXPECT_EQ(incgamma(3, 0, 0), 0.0);
  EXPECT_EQ(incgamma(HUGE_VAL, 2, 0), 1.0);
  EXPECT_EQ(incgamma(HUGE_VAL, 2, 1), 0.0);
  // The shape must be positive and x must not be negative; either violation gives NA with error
  // 603.
  EXPECT_TRUE(IsNA(incgamma(0, 2, 0)));
  EXPECT_EQ(TakeError(), 603);
  EXPECT_TRUE(IsNA(incgamma(2, -1, 0)));
  EXPECT_EQ(TakeError(), 603);
  // An NA flag gives NA without an error, and a nonzero flag such as 3.0 selects the upper tail
  // just like 1.
  EXPECT_TRUE(IsNA(incgamma_flag(2, 1, dNA)));
  EXPECT_EQ(incgamma_flag(2, 1, 3.0), incgamma(2, 1, 1));
  // Huge shapes near the mean stay representable (no silent zero).
  EXPECT_NEAR(incgamma(1e15, 1e15, 0), 0.5, 1e-6);
  EXPECT_EQ(TakeError(), 0);
}

// Rows hold shape, lower tail probability and quantile. With a = 1 the distribution is
// exponential, so p = 0.3 gives x = -log(0.7) = 0.35667. Small shapes push quantiles towards 0, as
// in 4.5e-31 for a = 0.01 at the median.
TEST_F(IncompleteGamma, Inverse) {
  struct { double a, p, x; } cases[] = {
      {2.0, 0.5, 1.6783469900166605},     {0.5, 0.5, 0.2274682115597864},
      {1.0, 0.3, 0.35667494393873234},    {0.1, 0.01, 6.073048362407899e-21},
      {0.1, 0.9, 0.26615455373883784},    {3.0, 1e-10, 0.0008436105624847275},
      {3.0, 0.999999, 19.129168188572923}, {10.0, 0.2, 7.289219608535261},
      {50.0, 0.8, 55.83335657914517},     {0.7, 0.05, 0.012163199432408386},
      {1000.0, 0.3, 983.1784467578987},   {5.0, 0.99, 11.604625579477178},
      {0.01, 0.5, 4.465535018910355e-31}, {2.5, 0.75, 3.312839881914625},
      {0.3, 1e-05, 1.502222481645828e-17}, {7.0, 0.999, 18.061636840199068},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearRel(gammainc_inv(c.a, c.p), c.x, 1e-12)) << c.a << " " << c.p;
  // The quantile at p = 1 is infinite and is reported as NA with error 60, while p = 0 gives
  // exactly 0.
  EXPECT_TRUE(IsNA(gammainc_inv(2, 1)));
  EXPECT_EQ(TakeError(), 60);
  EXPECT_EQ(gammainc_inv(2, 0), 0.0);
  // A quantile below the smallest double underflows to 0 (x ~ (p Gamma(a + 1))^(1/a)).
  EXPECT_EQ(gammainc_inv(0.09, 1e-300), 0.0);
  // For small x, P(2, x) is about x^2 / 2, so the quantile is near 1.4e-150. It is still
  // representable, and mapping it back must recover p.
  EXPECT_TRUE(NearRel(incgamma(2, gammainc_inv(2, 1e-300), 0), 1e-300, 1e-10));
  // P(a, inverse(p)) = p over a grid.
  for (double a : {0.05, 0.4, 1.0, 2.2, 9.0, 60.0, 700.0})
    for (double p = 0.005; p < 1; p += 0.0495) {
      // The loop takes 21 probabilities from 0.005 to 0.995 and so stays clear of the error at p =
      // 1.
      const double x = gammainc_inv(a, p);
      EXPECT_TRUE(NearRel(incgamma(a, x, 0), p, 1e-12)) << a << " " << p;
    }
  // The p = 1 error was taken above, so a code found here would come from the later inversions.
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(IncompleteGamma, InverseStartForTheMedianCase) {
  // Step 2 and 3 of the starting value do not apply; the start is a - 1/3 + ... (step 4).
  const double start = 2 - 1.0 / 3 + (8.0 / 405 + 184.0 / 51030) / 2;
  // The formula gives about 1.678346 and the true quantile is 1.678347. This check ties the result
  // to the starting formula; the next one shows that the iteration goes on to nearly full
  // precision.
  EXPECT_NEAR(incgam_inverse(2, 0.5, 0.5), start, 1e-3);
  EXPECT_TRUE(NearRel(incgam_inverse(2, 0.5, 0.5), 1.6783469900166605, 1e-14));
}

// Types 1 to 5 are the derivatives of P by x, by a, twice by x, by x and a, and twice by a. For a
// = 2, x = 1 the density is x exp(-x), so type 1 is 1/e = 0.36788 and type 3 is (1 - x) exp(-x) =
// 0. Type 4 is the density times log(x) - digamma(a): 0.36788 * (0 - 0.42278) = -0.15553.
TEST_F(IncompleteGamma, Derivatives) {
  struct { double a, x, d[5]; } cases[] = {
      {2.0, 1.0, {0.36787944117144233, -0.2761960457028348, 0.0, -0.1555336649320639, 0.20511882229077996}},
      {0.5, 0.3, {0.763090578768186, -0.7705703513753519, -2.034908210048496, 0.5795956980995894, 0.6261476558399126}},
      {3.0, 5.0, {0.08422433748856833, -0.11369283868778592, -0.050534602493141005, 0.057832942635249136, -0.05866136487195219}},
      {10.0, 12.0, {0.08736437990304943, -0.09717797203717965, -0.021841094975762358, 0.02036935993679249, -0.017784975160056712}},
      {2.5, 0.8, {0.24185952478928882, -0.13799438345075823, 0.2116270841906277, -0.2240345242395403, 0.1641741988946981}},
      {4.0, 2.0, {0.18044704431548358, -0.13026231147066752, 0.09022352215774179, -0.10158636057332207, 0.09286643938609752}},
  };
  for (const auto& c : cases)
    for (int type = 1; type <= 5; type++)
      // Whole shapes (2, 3, 10, 4) end the continued fraction early; the derivatives must not.
      // digamma and trigamma (AS 103, AS 121) limit the parameter derivatives to ~1e-9.
      EXPECT_NEAR(gammainc_der(c.a, c.x, type), c.d[type - 1], 1e-8) << c.a << " " << c.x << " " << type;
  // An unknown type and an NA shape both give NA without setting an error.
  EXPECT_TRUE(IsNA(gammainc_der(2, 1, 6)));
  EXPECT_TRUE(IsNA(gammainc_der(dNA, 1, 1)));
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(IncompleteGamma, InversionHelpers) {
  // lambda - 1 - log(lambda) = eta^2/2 with lambda on the side of 1 given by eta.
  for (double eta : {-3.0, -0.5, -0.01, 0.02, 0.7, 5.0, 60.0}) {
    const double la = lambda_eta(eta);
    EXPECT_TRUE(NearRel(la - 1 - std::log(la), eta * eta / 2, 1e-7)) << eta;
    // The equation has one root below 1 and one above, and both satisfy the check before this one;
    // only the side tells whether the right one was returned.
    EXPECT_EQ(la > 1, eta > 0) << eta;
  }
  // Mapping y to its inverse and back must return y. The complementary error function ranges over
  // (0, 2), so 1.7 tests a negative argument and 1.0 tests zero.
  for (double y : {1e-10, 0.01, 0.5, 1.0, 1.7})
    EXPECT_TRUE(NearRel(erf_general(inverfc_fn(y), true, false), y, 1e-13)) << y;
}

}  // namespace
