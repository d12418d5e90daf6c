/*
 * Calls the numbered distribution and elementary functions through entry points chosen by argument
 * count, and compares them with the named functions or with known values. Most comparisons are
 * exact, since routing must hand over arguments and results unchanged. The random codes are tested
 * by resetting the shared generator pool before each call, so that two codes read the same stream.
 * Error codes stay pending until cleared, so the tests take them right after the call that sets
 * them.
 */
#include <cmath>

#include "core/base/random_generators.h"
#include "core/distributions/dist_dispatch.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/univariate_distributions.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using Dispatch = DistTest;

// Code 755 is unknown to the five entry points, but the detail text differs with the argument
// count, so each row carries its own.
TEST_F(Dispatch, UnknownCodesSetError281WithTheirDetail) {
  struct { int args; const char* detail; } cases[] = {
      {0, "distribution(755)"}, {1, "distribution(755)"}, {2, "- distribution(755)"},
      {3, "- distribution(755)"}, {4, "- distribution 755"},
  };
  for (const auto& c : cases) {
    double r = 0;
    switch (c.args) {
      case 0: r = dist_call0(755); break;
      case 1: r = dist_call1(1, 755); break;
      case 2: r = dist_call2(1, 2, 755); break;
      case 3: r = dist_call3(1, 2, 3, 755); break;
      default: r = dist_call4(1, 2, 3, 4, 755); break;
    }
    EXPECT_TRUE(IsNA(r));
    EXPECT_EQ(ErrorCode(), 281);
    // The detail belongs to the pending error and has to be read before ClearError.
    EXPECT_EQ(CurrentErrorState().detail.str(), c.detail);
    ClearError();
  }
}

TEST_F(Dispatch, RoutesDistributionFunctions) {
  EXPECT_EQ(dist_call1(1.5, 752), norm_cdf(1.5, 0));
  EXPECT_EQ(dist_call2(1.5, 1, 752), norm_cdf(1.5, 1));
  EXPECT_TRUE(IsNA(dist_call2(1.5, dNA, 752)));  // NA tail flag
  // A nonzero tail flag counts as 1, even when negative.
  EXPECT_EQ(dist_call2(1.5, -1, 752), norm_cdf(1.5, 1));
  // Code 725 has no tail argument and behaves as flag 1, whereas 733 takes the flag from the
  // caller.
  EXPECT_EQ(dist_call2(3, 2, 725), chisq_cdf(3, 2, 1));
  EXPECT_EQ(dist_call3(3, 2, 0, 733), chisq_cdf(3, 2, 0));
  EXPECT_EQ(dist_call2(2, 5, 838), tdist_pvalue2(2, 5));
  EXPECT_EQ(dist_call4(2, 3, 4, 1, 739), fdist_cdf(2, 3, 4, 1));
  EXPECT_EQ(dist_call3(0.3, 2, 3, 730), beta_cdf(0.3, 2, 3, 1));
  EXPECT_EQ(dist_call4(0.3, 2, 3, 0, 730), beta_cdf(0.3, 2, 3, 1));  // fourth argument ignored
  EXPECT_TRUE(NearRel(dist_call2(1, 2, 795), 0.26424111765711533, 1e-14));  // P(2, 1): (x, a)
  EXPECT_EQ(dist_call3(1, 2, 1, 795), dist_call2(1, 2, 796));
  EXPECT_TRUE(NearRel(dist_call3(1, 0, 0, 711), 1.2660658777520084, 1e-14));  // I_0(1): (x, nu, s)
  EXPECT_EQ(dist_call3(2, 0.5, 1, 714), beta_der(2, 0.5, 1));
  EXPECT_TRUE(IsNA(dist_call3(2, 0.5, dNA, 714)));
  EXPECT_EQ(dist_call3(0.1, 0.2, 0.3, 731) > 0, true);
  // The NA results above must not leave an error behind either.
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(Dispatch, DrawCodesAndTheirOlderCodesAgree) {
  struct { int args, code, old; double a, b; } cases[] = {
      {0, 1313, 626, 0, 0}, {0, 1319, 638, 0, 0},   {1, 1303, 602, 4, 0}, {1, 1316, 629, 4, 0},
      {2, 1301, 600, 3, 5}, {2, 1318, 637, 3, 5},   {2, 1320, 639, 3, 5}, {2, 1302, 601, 3, 0.4},
  };
  for (const auto& c : cases) {
    double r[2];
    for (int k = 0; k < 2; k++) {
      // The pool is created and seeded anew for both codes; without this the second would continue
      // the stream and draw a different value.
      rndgen_pool_create(kRndMTwister02);
      rndgen_pool_seed(99);
      const int code = k == 0 ? c.code : c.old;
      r[k] = c.args == 0 ? dist_call0(code) : c.args == 1 ? dist_call1(c.a, code) : dist_call2(c.a, c.b, code);
    }
    EXPECT_EQ(r[0], r[1]) << c.code;
    EXPECT_FALSE(IsNA(r[0])) << c.code;
  }
  // The pool outlives this test, so the Twister generators are replaced before other tests run.
  rndgen_pool_create(kRndKnuth02);
}

TEST_F(Dispatch, ElementaryFunctionsAndTheirDomains) {
  EXPECT_EQ(dist_call1(-2, 700), 2.0);
  EXPECT_TRUE(IsNA(dist_call1(2, 701)));
  EXPECT_EQ(TakeError(), 110);
  EXPECT_TRUE(IsNA(dist_call1(dNA, 702)));  // NA fails the NA-aware domain test too
  EXPECT_EQ(TakeError(), 110);
  EXPECT_TRUE(IsNA(dist_call1(-4, 837)));
  EXPECT_EQ(TakeError(), 111);
  // Zero is a domain error for 801, while NA passes through without one, unlike NA for 702 above.
  EXPECT_TRUE(IsNA(dist_call1(0, 801)));
  EXPECT_EQ(TakeError(), 64);
  EXPECT_TRUE(IsNA(dist_call1(dNA, 801)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(dist_call1(-3, 813), -1.0);
  EXPECT_EQ(dist_call1(0, 813), 0.0);
  // Code 705 is the arc secant: the angle whose cosine is 1 / 2.
  EXPECT_TRUE(NearRel(dist_call1(2, 705), std::acos(0.5), 1e-15));
  EXPECT_EQ(dist_call2(8, 2, 802), 3.0);
  // Base 1 has logarithm 0, so no logarithm to that base exists.
  EXPECT_TRUE(IsNA(dist_call2(8, 1, 802)));
  // ErrorCode leaves the error pending, because its detail is read next.
  EXPECT_EQ(ErrorCode(), 194);
  EXPECT_EQ(CurrentErrorState().detail.str(), "for base of logarithm");
  ClearError();
  EXPECT_TRUE(IsNA(dist_call2(dNA, 2, 802)));
  EXPECT_TRUE(IsNA(dist_call2(8, dNA, 802)));
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(dist_call2(2.345, 2, 833), 2.35);
  EXPECT_EQ(dist_call2(-2.5, 0, 833), -3.0);  // half away from zero
  // Negative digits round to the left of the decimal point: -2 means hundreds.
  EXPECT_EQ(dist_call2(1234, -2, 791), 1200.0);
  // The second digit is dropped; rounding to nearest would give -1.3.
  EXPECT_EQ(dist_call2(-1.27, 1, 842), -1.2);
  // 5 is clamped to the interval [1, 3]; limits in reverse order are an error.
  EXPECT_EQ(dist_call3(5, 1, 3, 723), 3.0);
  EXPECT_TRUE(IsNA(dist_call3(5, 3, 1, 723)));
  EXPECT_EQ(TakeError(), 1584);
}

TEST_F(Dispatch, ElementWiseOperators) {
  // Operand order matters with NA: in first place it yields the other operand, in second place the
  // result is NA.
  EXPECT_EQ(dist_call2(dNA, 3, 1568), 3.0);
  EXPECT_TRUE(IsNA(dist_call2(3, dNA, 1568)));
  EXPECT_EQ(dist_call2(3, 4, 1569), 4.0);
  // The comparisons below answer 0 or 1 even with an NA operand, and two NAs count as equal.
  EXPECT_EQ(dist_call2(dNA, dNA, 1558), 1.0);
  EXPECT_EQ(dist_call2(dNA, 1, 1558), 0.0);
  EXPECT_EQ(dist_call2(dNA, 1, 1557), 0.0);
  EXPECT_EQ(dist_call2(dNA, 1, 1571), 1.0);
  EXPECT_EQ(dist_call2(dNA, 1, 1559), 0.0);
  EXPECT_EQ(dist_call1(dNA, 1564), 1.0);
  // The first argument is the condition: NA gives NA, and 0 selects the third argument.
  EXPECT_TRUE(IsNA(dist_call3(dNA, 1, 2, 1574)));
  EXPECT_EQ(dist_call3(0, 1, 2, 1574), 2.0);
  EXPECT_EQ(dist_call1(2, 1624), -2.0);
}

TEST_F(Dispatch, TextComparisons) {
  EXPECT_EQ(str_compare_call("a", "b", 1593), -1.0);  // @IEGT false
  EXPECT_EQ(str_compare_call("b", "a", 1593), 1.0);
  EXPECT_EQ(str_compare_call("a", "b", 1560), 0.0);
  EXPECT_TRUE(IsNA(str_compare_call("", "b", 1557)));
  EXPECT_EQ(str_compare_call("", "", 1558), 1.0);
  EXPECT_EQ(str_compare_call("", "x", 1564), 1.0);
  EXPECT_EQ(str_compare_call("abc", "ABC", 1557), 0.0);
  // Case folding is a global switch, so it is turned off again before the remaining checks.
  dist_set_string_case_folding(true);
  EXPECT_EQ(str_compare_call("abc", "ABC", 1557), 1.0);
  dist_set_string_case_folding(false);
  // An unknown comparison code gives 0 here, not NA as in the numeric entry points.
  EXPECT_EQ(str_compare_call("a", "b", 9999), 0.0);
  // With an error already pending the comparison returns NA; TearDown clears the code.
  SetError(5);
  EXPECT_TRUE(IsNA(str_compare_call("a", "b", 1557)));
}

}  // namespace
