/*
 * Checks the random draws by replaying them: a twin generator with the same seed supplies the
 * uniforms from which the test computes the expected value itself. This works only while both
 * generators have consumed the same number of uniforms, so the order of calls within a test
 * matters. Methods that are not replayed are judged by sample mean and variance. The last test
 * covers the seeding command, which acts on the shared generator pool instead.
 */
#include <cmath>
#include <memory>

#include "core/base/random_generators.h"
#include "core/errors/thread_context.h"
#include "core/distributions/random_draws.h"
#include "core/distributions/rndseed_command.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/univariate_distributions.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

// Two generators of one kind and seed: one feeds the draw, the other replays its uniforms.
class RandomDraws : public DistTest {
protected:
  RndGenMTwister02 gen, twin;
  // The base version must still run, as it clears the error state.
  void SetUp() override {
    DistTest::SetUp();
    gen.Seed(20240);
    twin.Seed(20240);
  }
};

TEST_F(RandomDraws, InversionUsesOneUniform) {
  const double u = twin.Uniform();
  EXPECT_EQ(rchisq_draw(3, gen), chisq_quantile(u, 3));
  const double v = twin.Uniform();
  EXPECT_EQ(rweib_draw(2, 1.5, gen), weib_quantile(v, 2, 1.5));
  // A rejected parameter still consumes the uniform.
  EXPECT_TRUE(IsNA(rtdist_draw(-1, gen)));
  EXPECT_EQ(TakeError(), 603);
  // Skips the uniform used up by the rejected draw; otherwise the comparisons below would be one
  // step apart.
  twin.Uniform();
  EXPECT_EQ(rnd_draw(gen), twin.Uniform());
  EXPECT_EQ(runif_draw(2, 4, gen), 2 + 2 * twin.Uniform());
  EXPECT_EQ(cauchy_draw(1, 2, gen), cauchy_quantile(twin.Uniform(), 1, 2));
}

TEST_F(RandomDraws, SameSeedSameSequence) {
  auto sequence = [](RndGen& g) {
    std::vector<double> v;
    for (int i = 0; i < 20; i++) {
      v.push_back(rnd_draw(g));
      v.push_back(rnorm_draw(g));
      v.push_back(rgamma_draw(2, 3, g));
      v.push_back(rbeta_draw(2, 3, g));
      v.push_back(rged_draw(1.5, g));
      v.push_back(lognorm_draw(0, 1, g));
      v.push_back(poisson_draw(20, g));
      v.push_back(binom_draw(100, 0.4, g));
    }
    return v;
  };
  // The draws are mixed on purpose: if one used a different number of uniforms in the two runs,
  // the values after it would differ.
  EXPECT_EQ(sequence(gen), sequence(twin));
}

TEST_F(RandomDraws, RndInt) {
  EXPECT_TRUE(IsNA(rndint_draw(0, gen)));
  EXPECT_EQ(TakeError(), 603);
  bool seen[2] = {false, false};
  for (int i = 0; i < 200; i++) {
    // The argument is the largest value, not the count: 1 gives 0 or 1, both of which must turn
    // up.
    const double r = rndint_draw(1, gen);
    ASSERT_TRUE(r == 0 || r == 1);
    seen[static_cast<int>(r)] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(RandomDraws, BinomialMethods) {
  // n < 25 with p > 0.5: n minus the number of draws below q = 0.1.
  double count = 0;
  for (int i = 0; i < 10; i++) count += twin.Uniform() < 0.1 ? 1 : 0;
  // Counting failures with q = 0.1 and subtracting gives the successes: two uniforms below 0.1
  // mean 10 - 2 = 8.
  EXPECT_EQ(binom_draw(10, 0.9, gen), 10 - count);
  // Mean 0.5: the product method.
  double t = 1, i = 0;
  for (; i <= 1000; i++) {
    t *= twin.Uniform();
    if (t < std::exp(-0.5)) break;
  }
  // The product method counts without an upper limit, so the result is capped at n.
  EXPECT_EQ(binom_draw(1000, 0.0005, gen), std::min(i, 1000.0));
  // Mean 300: the rejection method, checked by its moments.
  double sum = 0, sumsq = 0;
  const int n = 20000;
  for (int k = 0; k < n; k++) {
    const double d = binom_draw(1000, 0.3, gen);
    ASSERT_GE(d, 0);
    ASSERT_LE(d, 1000);
    sum += d;
    sumsq += d * d;
  }
  const double mean = sum / n, var = sumsq / n - mean * mean;
  EXPECT_NEAR(mean, 300, 0.5);   // standard error 0.1
  // The variance is 1000 * 0.3 * 0.7 = 210, with a standard error near 2.1.
  EXPECT_NEAR(var, 210, 10);
}

TEST_F(RandomDraws, PoissonMethods) {
  // A mean of 11.9 is replayed with the product method: k counts the further uniforms multiplied
  // in until the product falls to exp(-11.9) or below. The mean of 12 further down is checked by
  // moments instead.
  double L = std::exp(-11.9), t = twin.Uniform(), k = 0;
  while (L < t) {
    k++;
    t *= twin.Uniform();
  }
  EXPECT_EQ(poisson_draw(11.9, gen), k);
  double sum = 0, sumsq = 0;
  const int n = 20000;
  for (int i = 0; i < n; i++) {
    const double d = poisson_draw(12, gen);
    sum += d;
    sumsq += d * d;
  }
  EXPECT_NEAR(sum / n, 12, 0.1);  // standard error 0.025
  // A Poisson variance equals its mean; the standard error here is about 0.12.
  EXPECT_NEAR(sumsq / n - (sum / n) * (sum / n), 12, 0.6);
}

TEST_F(RandomDraws, NegativeBinomialCountsFailuresUntilTheSuccesses) {
  // k = 2.5 acts as three successes.
  double failures = 0, successes = 0;
  while (successes < 2.5) (twin.Uniform() > 0.5 ? failures : successes) += 1;
  // The replay stops at the first whole count not below 2.5, which is 3.
  EXPECT_EQ(negbin_draw(2.5, 0.5, gen), failures);
  EXPECT_TRUE(IsNA(negbin_draw(2, 0, gen)));
  EXPECT_EQ(TakeError(), 605);
}

TEST_F(RandomDraws, RndseedCommand) {
  rndseed_command("mt", "123");
  ASSERT_EQ(ErrorCode(), 0);
  RndGenMTwister02 ref0, ref2;
  ref0.Seed(123);
  // Pool slots get different seeds: slot 2 is seeded with 143, which is 20 above the 123 given.
  ref2.Seed(143);
  EXPECT_EQ(rndgen_current().TypeCode(), kRndMTwister02);
  EXPECT_EQ(rnd_draw(rndgen_current()), ref0.Uniform());
  EXPECT_EQ(rndgen_pool_slot(2)->Uniform(), ref2.Uniform());

  // Blanks around both arguments are ignored, and a negative seed is accepted.
  rndseed_command(" le", " -7 ");
  RndGenLecuyer le;
  le.Seed(-7);
  EXPECT_EQ(rndgen_pool_slot(0)->TypeCode(), kRndLecuyer);
  EXPECT_EQ(rndgen_pool_slot(0)->Uniform(), le.Uniform());

  rndseed_command("kn5", "1");
  EXPECT_EQ(TakeError(), 1610);
  EXPECT_EQ(rndgen_pool_slot(0)->TypeCode(), kRndLecuyer);  // unchanged

  // Without a generator name the current kind is kept; a seed that is not a number gives error
  // 606.
  rndseed_command(std::nullopt, "12x");
  EXPECT_EQ(TakeError(), 606);

  // Without an argument, or with "*", the seed comes from the clock.
  rndseed_command("kn", "");
  EXPECT_EQ(ErrorCode(), 0);
  const double a = rndgen_pool_slot(0)->Uniform();
  rndseed_command(std::nullopt, "*");
  EXPECT_EQ(ErrorCode(), 0);
  // Two clock seeds taken in quick succession must still differ.
  EXPECT_NE(a, rndgen_pool_slot(0)->Uniform());

  // This evaluator returns 100 times the text length, so "2+3" gives 300 and not 5, which shows
  // that its value is the seed used.
  rndseed_set_evaluator([](const std::string& text, int64_t& v) {
    v = static_cast<int64_t>(text.size()) * 100;
    return true;
  });
  rndseed_command(std::nullopt, "2+3");
  RndGenKnuth02 kn;
  kn.Seed(300);
  EXPECT_EQ(rndgen_pool_slot(0)->Uniform(), kn.Uniform());
  // The evaluator is global and would otherwise stay in place for later tests.
  rndseed_set_evaluator(nullptr);
}

}  // namespace
