// Reference values: mpmath 1.2.1 at 30 digits (besseli, besselk; Debian's python3-mpmath).
#include <cmath>

#include "core/distributions/bessel.h"
#include "core/distributions/power_functions.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using Bessel = DistTest;
using PowerFunctions = DistTest;

TEST_F(Bessel, AgainstReference) {
  struct { double x, nu, i, i_scaled, k, k_scaled; } cases[] = {
      {1, 0, 1.2660658777520084, 0.46575960759364043, 0.42102443824070834, 1.144463079806895},
      {1, 0.5, 0.9376748882454876, 0.3449513138882446, 0.46106850444789454, 1.2533141373155003},
      {0.5, 2.3, 0.015659496728200672, 0.009497964881323378, 13.50965388130364, 22.273653713901854},
      {3, 1.7, 2.7490535717647506, 0.1368673181243722, 0.0526055040847254, 1.0566097946566517},
      {10, 0, 2815.7166284662544, 0.1278333371634286, 1.778006231616765e-05, 0.39163193443659866},
      {10, 5.5, 597.5776536284824, 0.027129983502363602, 7.330453007985021e-05, 1.614639724408201},
      {25, 0.25, 5767196111.738631, 0.08009449585806487, 3.4684112614788024e-12, 0.2497426037434367},
      {1e-05, 0.7, 0.00021423368463468264, 0.00021423154230854795, 3334.142464390897, 3334.1758059822487},
      {50, 3, 2.6777641388839413e+20, 0.05164737175755633, 3.727936773826211e-23, 0.19328254401479814},
      {600, 2.2, 6.121544647018651e+258, 0.016224520831520223, 1.3613035090217807e-262, 0.051362257752663426},
      {2, 30.4, 9.892415982589201e-34, 1.3387929188981039e-34, 1.65903369247967e+31, 1.2258693023748342e+32},
      {0.1, 10, 2.691756142922143e-20, 2.4356016783441053e-20, 1.8574295846304e+18, 2.052777159306848e+18},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(bessel_call(c.nu, c.x, false, 'I'), c.i, 1e-13)) << c.x << " " << c.nu;
    EXPECT_TRUE(NearRel(bessel_call(c.nu, c.x, true, 'I'), c.i_scaled, 1e-13)) << c.x << " " << c.nu;
    EXPECT_TRUE(NearRel(bessel_call(c.nu, c.x, false, 'K'), c.k, 1e-13)) << c.x << " " << c.nu;
    EXPECT_TRUE(NearRel(bessel_call(c.nu, c.x, true, 'K'), c.k_scaled, 1e-13)) << c.x << " " << c.nu;
    // Reading the code also clears it, so an error raised in one row is not reported again for the
    // next.
    EXPECT_EQ(TakeError(), 0) << c.x << " " << c.nu;
  }
}

TEST_F(Bessel, EdgeCases) {
  // K of order one half has the closed form sqrt(pi / (2 x)) exp(-x), which needs no reference
  // value.
  EXPECT_TRUE(NearRel(bessel_call(0.5, 1, false, 'K'), std::sqrt(M_PI / 2) * std::exp(-1.0), 1e-14));
  EXPECT_TRUE(IsNA(bessel_call(1, 0, false, 'I')));
  EXPECT_EQ(TakeError(), 603);
  EXPECT_TRUE(IsNA(bessel_call(-1, 2, false, 'I')));
  EXPECT_EQ(TakeError(), 603);
  EXPECT_TRUE(IsNA(bessel_call(0, 800, false, 'I')));  // exp(800) overflows
  EXPECT_EQ(TakeError(), 63);
  // The scaled form stays finite where the plain one overflows: it is close to 1 / sqrt(2 pi 800)
  // = 0.0141.
  EXPECT_TRUE(NearRel(bessel_call(0, 800, true, 'I'), 0.014106945005869185, 1e-13));
  EXPECT_TRUE(NearRel(bessel_call(0.3, 3000, true, 'K'), 0.022881670737236362, 1e-13));
  EXPECT_EQ(TakeError(), 0);
  std::vector<double> seq(4);
  // The refusal shows in the return value, and the first element of the sequence is set to NA.
  EXPECT_EQ(bessel_i_seq(2.0, 1.5, false, seq), -1);  // alpha outside [0, 1)
  EXPECT_TRUE(IsNA(seq[0]));
}

TEST_F(PowerFunctions, AccurateNearOne) {
  const double e = 1.0000001 - 1.0;  // exact in binary
  // The literal 1.0000001 is rounded when stored, so the expected value is built from the offset e
  // really passed: (1 + e)^2 - 1 = 2e + e^2. Using 1e-7 instead could be off by about 1e-9
  // relative, far above the tolerance.
  EXPECT_TRUE(NearRel(powm1(1.0000001, 2), 2 * e + e * e, 1e-15));
  // Forming 1 + 1e-10 first would lose about ten of the sixteen digits; the exact value is 3e-10 +
  // 3e-20 + 1e-30.
  EXPECT_TRUE(NearRel(pow1pm1(1e-10, 3), 3.0000000003e-10, 1e-15));
  EXPECT_TRUE(NearRel(powm1(3, 2), 8, 1e-15));
  EXPECT_TRUE(NearRel(pow1pm1(0.5, -3), std::pow(1.5, -3) - 1, 1e-15));
  // The tolerance is wider here because rounding 1.0001 already moves its distance from 1 by up to
  // about 1e-12 relative.
  EXPECT_TRUE(NearRel(pow_ratio_m1(1.0001, 1, 3), std::expm1(3 * std::log1p(1e-4)), 1e-12));
  // (8 / 2)^0.5 - 1 = 1.
  EXPECT_TRUE(NearRel(pow_ratio_m1(8, 2, 0.5), 1, 1e-15));
  EXPECT_TRUE(IsNA(powm1(2, dNA)));
  EXPECT_TRUE(IsNA(pow1pm1(dNA, 2)));
}

TEST_F(PowerFunctions, LogOneMinusExpAndBoxCox) {
  EXPECT_TRUE(IsNA(log1mexp(0)));
  EXPECT_EQ(TakeError(), 0);
  // exp(-1e-20) rounds to 1, so a direct log(1 - exp(x)) would take the log of 0.
  EXPECT_TRUE(NearRel(log1mexp(-1e-20), std::log(1e-20), 1e-15));
  EXPECT_TRUE(NearRel(log1mexp(-5), std::log1p(-std::exp(-5.0)), 1e-15));
  // Lambda = 0 is the limiting case, where the transform is the plain logarithm.
  EXPECT_EQ(box_cox(3, 0), std::log(3.0));
  EXPECT_TRUE(NearRel(box_cox_inverse(box_cox(3, 0.5), 0.5), 3, 1e-15));
  EXPECT_TRUE(NearRel(box_cox_inverse(box_cox(3, 0), 0), 3, 1e-15));
}

}  // namespace
