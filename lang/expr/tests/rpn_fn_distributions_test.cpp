// Distribution, special-function and random-draw opcodes: values against closed forms, the
// argument order and tail flag of each library call, NA and argument errors, and the draws'
// record, replay and reproducibility over threads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/base/random_generators.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/special_kernels.h"
#include "core/distributions/univariate_distributions.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Compiles short expression texts on a one-row page, evaluates them and compares the value and the
// pending error code with closed forms, direct library calls or the limits of a support. Most
// tests go through Value, which clears the error state, compiles, and binds and evaluates only if
// compilation left no error. That state is shared with the library, so a test must read a code or
// its detail before the next call to Value. The replay test keeps one equation alive instead,
// because the recorded draws live in it, and the thread test solves a long series on a page of its
// own.
class DistributionOpcodeTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // The value of text at the page's first row; the pending error code in *error.
  double Value(const std::string& text, int* error = nullptr) {
    // A code left by an earlier text would make the check after rpn_compile skip the evaluation.
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    // Remains the result when the text does not compile; no expected value in the
    // ExpectCleanValues tables lies near it.
    double v = -999;
    if (ErrorCode() == 0) {
      eq.BindData(true);
      v = eq.EvalAt(0);
    }
    // Read after the evaluation, so it covers errors of compilation as well as those raised while
    // the value was computed.
    if (error) *error = ErrorCode();
    return v;
  }
  // The tolerance is absolute: 1e-10 on @fact(5) = 120 accepts a difference of 1e-10, not a share
  // of 120.
  struct ValueCase {
    const char* text;
    double expected;
    double tolerance;
  };
  // Each text must give its value, within its tolerance, and leave no error.
  void ExpectCleanValues(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
      // Starts at a value other than 0, so the second check passes only if Value really stored a
      // code.
      int error = -1;
      EXPECT_NEAR(Value(c.text, &error), c.expected, c.tolerance) << c.text;
      EXPECT_EQ(error, 0) << c.text;
    }
  }
  // One observation, so row 0 is the only row. Equations keep working on a pointer to this page,
  // which has to outlive them.
  MemoryPage page{1};
};

// The expected values are numbers or elementary formulas, not library calls, so a mistake in the
// library shows here too. @chisq(3, 2) is the upper tail exp(-1.5) = 0.2231, @cfdist(3, 2, 2) is 3
// / (1 + 3) = 0.75, and @ctdist(1, 1) is 1/2 + atan(1) / pi = 0.75. @gammainc takes the point
// before the shape: for (1.5, 3) it is 1 - exp(-1.5) (1 + 1.5 + 1.125) = 0.19115.
TEST_F(DistributionOpcodeTest, ValuesAgainstClosedForms) {
  const double pi = std::numbers::pi;
  ExpectCleanValues({
      {"@cnorm(1.96)", 0.9750021048517795, 1e-15},
      {"@cnormu(1.96)", 0.024997895148220435, 1e-15},
      {"@dnorm(0.5)", 0.3520653267642995, 1e-15},
      {"@qnorm(0.975)", 1.959963984540054, 1e-12},
      {"@logcnorm(0)", std::log(0.5), 1e-15},
      {"@qchisq(0.95, 3)", 7.814727903251178, 1e-9},
      {"@cchisq(3, 2)", 0.7768698398515702, 1e-14},
      {"@chisq(3, 2)", 0.22313016014842982, 1e-14},
      // Twice the upper tail of t(5) at 2, by the closed form for five degrees of freedom.
      {"@tdist(2, 5)", 0.10193947882985821, 1e-12},
      {"@tdist(0, 4)", 1.0, 1e-15},
      {"@ctdistu(0, 1)", 0.5, 1e-15},
      {"@ctdist(1, 1)", 0.75, 1e-14},
      {"@clogistic(0.3)", 0.574442516811659, 1e-15},
      {"@logit(0.3)", 0.574442516811659, 1e-15},
      {"@logitc(0.3)", 0.425557483188341, 1e-15},
      {"@cextreme(0.2)", 0.7051836792708419, 1e-15},
      {"@claplace(0.7)", 0.7517073481042953, 1e-15},
      {"@gammainc(1.5, 3)", 0.19115316946194194, 1e-14},
      {"@gammaincu(1.5, 3)", 1 - 0.19115316946194194, 1e-14},
      {"@cpoisson(3, 2.5)", 0.7575761331330659, 1e-13},
      {"@cbinom(3, 10, 0.4)", 0.3822806016, 1e-13},
      {"@cbeta(0.3, 2, 3)", 0.3483, 1e-14},
      {"@betainc(0.3, 2, 3)", 0.3483, 1e-14},
      {"@cfdist(3, 2, 2)", 0.75, 1e-13},
      {"@fdist(3, 2, 2)", 0.25, 1e-13},
      {"@cfdistu(3, 2, 2)", 0.25, 1e-13},
      {"@cunif(0.25, 0, 2)", 0.125, 1e-15},
      {"@clognorm(2, 0.1, 0.5)", 0.8822469636345117, 1e-13},
      {"@cbvnorm(0, 0, 0)", 0.25, 1e-14},
      {"@dbvnorm(0, 0, 0)", 1 / (2 * pi), 1e-15},
      {"@fact(5)", 120, 1e-10},
      {"@gamma(4.5)", 11.631728396567446, 1e-12},
      {"@gammalog(10.5)", 13.940625219403763, 1e-12},
      // The library's digamma and trigamma (AS 103, AS 121) are good to about 1e-9.
      {"@digamma(1)", -0.5772156649015329, 1e-9},
      {"@trigamma(1)", pi * pi / 6, 5e-9},
      {"@erf(0.5)", 0.5204998778130465, 1e-15},
      {"@erfc(0.5)", 0.4795001221869535, 1e-15},
      {"@binomial(10, 3)", 120, 1e-10},
      {"@beta(2, 3)", 1.0 / 12, 1e-15},
      {"@log1mexp(-1)", -0.45867514538708193, 1e-15},
      {"@powm1(1.1, 0.5)", 0.04880884817015163, 1e-15},
      {"@pow1pm1(0.1, 0.5)", 0.04880884817015163, 1e-15},
  });
}

// Each opcode calls its library function with the arguments in its own order and tail flag.
TEST_F(DistributionOpcodeTest, RoutesToTheLibraryInArgumentOrder) {
  // The library call is wrapped in a function so that it runs inside the loop, after ClearError,
  // and not while the table is built.
  struct Case {
    const char* text;
    std::function<double()> call;
  };
  // Opcode and library do not always agree on the order: @gammainc(2, 3.5, 1) must become
  // incgamma(3.5, 2, 1), with the shape first. A tail flag other than 0 counts as 1, so
  // @cnorm(0.4, 2) and @cextreme(0.4, -1) are both compared with a call that passes 1. Unequal
  // parameters, as in @qbeta(0.4, 2, 3), make a swap change the value.
  const Case cases[] = {
      {"@cnorm(0.4, 0)", [] { return norm_cdf(0.4, 0); }},
      {"@cnorm(0.4, 2)", [] { return norm_cdf(0.4, 1); }},
      {"@logcnorm(0.4, 1)", [] { return log_norm_cdf(0.4, 1); }},
      {"@clogistic(0.4, 1)", [] { return logistic_cdf(0.4, 1); }},
      {"@cextreme(0.4, -1)", [] { return extreme_cdf(0.4, 1); }},
      {"@claplace(0.4, 0)", [] { return laplace_cdf(0.4, 0); }},
      {"@qlogistic(0.3)", [] { return logistic_quantile(0.3); }},
      {"@cloglog(0.3)", [] { return extreme_quantile(0.3); }},
      {"@qlaplace(0.3)", [] { return laplace_quantile(0.3); }},
      {"@dtdist(0.7, 3)", [] { return tdist_pdf(0.7, 3); }},
      {"@qtdist(0.9, 3)", [] { return tdist_quantile(0.9, 3); }},
      {"@ctdist(0.7, 3, 1)", [] { return tdist_cdf(0.7, 3, 1); }},
      {"@cchisq(2.5, 4, 1)", [] { return chisq_cdf(2.5, 4, 1); }},
      {"@dchisq(2.5, 4)", [] { return chisq_pdf(2.5, 4); }},
      {"@dpoisson(2, 1.5)", [] { return poisson_pdf(2, 1.5); }},
      {"@qpoisson(0.6, 1.5)", [] { return poisson_quantile(0.6, 1.5); }},
      {"@gammainc(2, 3.5, 1)", [] { return incgamma(3.5, 2, 1); }},
      {"@gammaincinv(0.4, 3.5)", [] { return gammainc_inv(3.5, 0.4); }},
      {"@gammaincder(2, 3.5, 2)", [] { return gammainc_der(3.5, 2, 2); }},
      {"@cexp(2, 3)", [] { return exp_cdf(2, 3, 0); }},
      {"@cexp(2, 3, 1)", [] { return exp_cdf(2, 3, 1); }},
      {"@qexp(0.3, 3)", [] { return exp_quantile(0.3, 3); }},
      {"@cged(0.5, 1.5, 1)", [] { return ged_cdf(0.5, 1.5, 1); }},
      {"@dlogged(0.5, 1.5)", [] { return ged_log_pdf(0.5, 1.5); }},
      {"@qfdist(0.9, 3, 7)", [] { return fdist_quantile(0.9, 3, 7); }},
      {"@cfdist(1.5, 3, 7, 1)", [] { return fdist_cdf(1.5, 3, 7, 1); }},
      {"@cweib(1.5, 2, 3)", [] { return weib_cdf(1.5, 2, 3, 0); }},
      {"@cweib(1.5, 2, 3, 1)", [] { return weib_cdf(1.5, 2, 3, 1); }},
      {"@qweib(0.5, 2, 3)", [] { return weib_quantile(0.5, 2, 3); }},
      {"@dnegbin(2, 3, 0.4)", [] { return negbin_pdf(2, 3, 0.4); }},
      {"@qbinom(0.5, 10, 0.3)", [] { return binom_quantile(0.5, 10, 0.3); }},
      {"@qlognorm(0.5, 1, 2)", [] { return lognorm_quantile(0.5, 1, 2); }},
      {"@betaincinv(0.4, 2, 3)", [] { return beta_inc_inv(0.4, 2, 3); }},
      {"@betainc(0.3, 2, 3, 1)", [] { return beta_inc(0.3, 2, 3, 1); }},
      {"@betaincder(0.3, 2, 3, 2)", [] { return beta_inc_der(0.3, 2, 3, 2); }},
      {"@betader(2, 3, 1)", [] { return beta_der(2, 3, 1); }},
      {"@betalogder(2, 3, 2)", [] { return beta_log_der(2, 3, 2); }},
      {"@qbeta(0.4, 2, 3)", [] { return beta_quantile(0.4, 2, 3); }},
      {"@cgamma(1.5, 2, 3)", [] { return gamma_cdf(1.5, 2, 3, 0); }},
      {"@cgammau(1.5, 2, 3)", [] { return gamma_cdf(1.5, 2, 3, 1); }},
      {"@dgamma(1.5, 2, 3)", [] { return gamma_pdf(1.5, 2, 3); }},
      {"@cpareto(3, 2, 1.5, 1)", [] { return pareto_cdf(3, 2, 1.5, 1); }},
      {"@qpareto(0.5, 2, 1.5)", [] { return pareto_quantile(0.5, 2, 1.5); }},
      {"@cunif(0.25, 0, 2, 1)", [] { return unif_cdf(0.25, 0, 2, 1); }},
      {"@gammader(2.5)", [] { return gamma_der(2.5); }},
      {"@factlog(7)", [] { return factlog_fn(7); }},
      {"@betalog(2, 3)", [] { return beta_log(2, 3); }},
      {"@binomiallog(10, 3)", [] { return binom_coef_log(10, 3); }},
  };
  for (const Case& c : cases) {
    ClearError();
    // The direct call comes first; the ClearError inside Value then drops any code it left before
    // the text is compiled.
    const double expected = c.call();
    // Equality within four units in the last place is enough room, since both sides come from the
    // same library function.
    EXPECT_DOUBLE_EQ(Value(c.text), expected) << c.text;
  }
}

// The upper tail is reached by an opcode of its own, as in @gammaincu, or by a trailing flag, as
// in the fourth argument of @cgamma. Both sides are expression texts, so this checks that the two
// tails agree with each other, not that either is accurate.
TEST_F(DistributionOpcodeTest, UpperTailsComplementTheLowerOnes) {
  const char* pairs[][2] = {{"@gammainc(1.7, 2.2)", "1 - @gammaincu(1.7, 2.2)"},
                            {"@ctdist(0.8, 6)", "1 - @ctdistu(0.8, 6)"},
                            {"@cgamma(1.5, 2, 3)", "1 - @cgamma(1.5, 2, 3, 1)"},
                            {"@cbeta(0.3, 2, 3)", "1 - @cbetau(0.3, 2, 3)"}};
  for (const auto& p : pairs) EXPECT_NEAR(Value(p[0]), Value(p[1]), 1e-14) << p[0];
}

// The NA stands in turn for the point, a parameter or the tail flag. A missing flag must not pass
// for a nonzero one: @cnorm(1, na) has to be NA and not the upper tail 0.1587.
TEST_F(DistributionOpcodeTest, NAArgumentsGiveNAWithoutAnError) {
  const char* texts[] = {"@cnorm(na)",       "@cnorm(na, 1)",        "@cnorm(1, na)",       "@logcnorm(na, 1)",
                         "@logcnorm(1, na)", "@ctdist(1, 3, na)",    "@gammainc(1, 2, na)", "@cfdist(1, 2, 3, na)",
                         "@qchisq(na, 3)",   "@gammainc(na, 2)",     "@betaincder(0.3, 2, 3, na)",
                         "@dbvnorm(0, na, 0.5)"};
  for (const char* text : texts) {
    int error = -1;
    EXPECT_TRUE(IsNA(Value(text, &error))) << text;
    EXPECT_EQ(error, 0) << text;
  }
}

TEST_F(DistributionOpcodeTest, ArgumentErrors) {
  // Too many and too few arguments share code 863. The detail names the function in capitals
  // although the text was written in lower case.
  int error = 0;
  Value("@cnorm(1, 2, 3)", &error);
  EXPECT_EQ(error, 863);
  EXPECT_NE(CurrentErrorState().detail.str().find("@CNORM function"), std::string::npos);
  Value("@qchisq(0.5)", &error);
  EXPECT_EQ(error, 863);
  EXPECT_NE(CurrentErrorState().detail.str().find("@QCHISQ function"), std::string::npos);
  // Errors of the library stay pending with an NA result.
  EXPECT_TRUE(IsNA(Value("@cunif(0.5, 2, 1)", &error)));
  // The lower bound 2 lies above the upper bound 1, so there is no interval to spread the
  // probability over.
  EXPECT_EQ(error, 632);
  EXPECT_TRUE(IsNA(Value("@gammaincinv(1, 2)", &error)));
  // The first argument is the probability, and at probability 1 the inverse has no finite value.
  EXPECT_EQ(error, 60);
}

// Studentized range written (q or p, df, means, ranges), against R 4.2's ptukey/qtukey computed
// once (ptukey(2.5, 4, 15, nranges = 2) = 0.478484091562991, qtukey(0.9, 4, 7, nranges = 3) =
// 4.8716590791087); the multivariate gamma against Gamma_2(3/2) = sqrt(pi) Gamma(3/2) = pi/2.
TEST_F(DistributionOpcodeTest, StudentizedRangeAndMultivariateGamma) {
  const double pi = std::numbers::pi;
  // A fifth argument of @ctukey is the tail flag: 1 must match @ctukeyu and 0 the plain lower
  // tail. @mvgamma takes the dimension first but @mvgammalog takes it last, so (2, 1.5) and (1.5,
  // 2) describe the same function value. In dimension 1 it is the ordinary gamma function, hence
  // log Gamma(3) = log 2.
  ExpectCleanValues({
      {"@ctukey(2.5, 15, 4, 2)", 0.478484091562991, 2e-6},
      {"@ctukey(2.5, 15.9, 4, 2)", 0.478484091562991, 2e-6},  // df cut to 15
      {"@ctukeyu(2.5, 15, 4, 2)", 1 - 0.478484091562991, 2e-6},
      {"@ctukey(2.5, 15, 4, 2, 1)", 1 - 0.478484091562991, 2e-6},
      {"@ctukey(2.5, 15, 4, 2, 0)", 0.478484091562991, 2e-6},
      {"@qtukey(0.9, 7, 4, 3)", 4.8716590791087, 2e-4},
      {"@mvgamma(2, 1.5)", pi / 2, 1e-14},
      {"@mvgammalog(1.5, 2)", std::log(pi / 2), 1e-14},
      {"@mvgammalog(3, 1)", std::log(2.0), 1e-14},
  });
  int error = 0;
  EXPECT_TRUE(IsNA(Value("@ctukey(2.5, 15, 4, 2, NA)", &error)));
  EXPECT_EQ(error, 0);
  // In dimension p the argument must exceed (p - 1) / 2. Both failing cases sit exactly on that
  // limit: 0.5 for p = 2, and 1 for p = 3.
  EXPECT_TRUE(IsNA(Value("@mvgammalog(0.5, 2)", &error)));
  EXPECT_EQ(error, 998);
  EXPECT_TRUE(IsNA(Value("@mvgammalog(1, 3)", &error)));
  EXPECT_EQ(error, 998);
}

// Draws: record in mode above 0, replay in mode 0, and fresh draws in modes below 0.
TEST_F(DistributionOpcodeTest, RecordedDrawsReplay) {
  // The same equation serves all three modes, since a new one would have no record to replay.
  RPNequation eq(&page);
  rpn_compile(eq, "@runif(2, 3) + 10 * @rchisq(4)", 0);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(true);
  eq.drawMode = 1;
  const double recorded = eq.EvalAt(0);
  // The record holds the raw draws in the order of evaluation, before any arithmetic: @runif at 0,
  // then @rchisq without its factor 10. Draws of 2.5 and 3 would give the value 2.5 + 10 * 3 =
  // 32.5.
  const double first = eq.recordedDraws[0];
  const double second = eq.recordedDraws[1];
  EXPECT_GE(first, 2.0);
  EXPECT_LT(first, 3.0);
  EXPECT_GT(second, 0.0);
  EXPECT_DOUBLE_EQ(recorded, first + 10 * second);
  eq.drawMode = 0;
  EXPECT_DOUBLE_EQ(eq.EvalAt(0), recorded);
  // Fresh draws must change the value but leave the record as it was, so that a later replay still
  // gives the first pair. Two continuous draws repeating the same sum is too unlikely to disturb
  // the inequality.
  eq.drawMode = -1;
  EXPECT_NE(eq.EvalAt(0), recorded);
  EXPECT_DOUBLE_EQ(eq.recordedDraws[0], first);
}

TEST_F(DistributionOpcodeTest, EveryDrawOpcodeGivesAValueInItsSupport) {
  struct Case {
    const char* text;
    double lo;
    double hi;
  };
  // Bounded supports get their exact ends, such as 10 for ten trials in @rbinom(10, 0.3) and 2 for
  // the lower end of @rpareto(2, 3). Unbounded ones get limits far out in the tails, such as 40
  // standard deviations for the normal draws. Only the range is checked, not the shape of the
  // distribution.
  const Case cases[] = {{"rnd", 0, 1},           {"nrnd", -40, 40},         {"@rnorm", -40, 40},
                        {"@rextreme", -50, 50},  {"@rlogistic", -80, 80},   {"@rlaplace", -80, 80},
                        {"@rtdist(5)", -1e6, 1e6}, {"@rexp(2)", 0, 1e6},    {"@rpoisson(3)", 0, 1e6},
                        {"@rchisq(3)", 0, 1e6},  {"@rged(1.5)", -80, 80},   {"@rfdist(3, 5)", 0, 1e9},
                        {"@rbeta(2, 3)", 0, 1},  {"@rgamma(2, 3)", 0, 1e6}, {"@rweib(2, 3)", 0, 1e6},
                        {"@rbinom(10, 0.3)", 0, 10}, {"@rnegbin(3, 0.4)", 0, 1e6}, {"@rlognorm(0, 1)", 0, 1e9},
                        {"@rcauchy(0, 1)", -1e300, 1e300}, {"@rpareto(2, 3)", 2, 1e9}, {"@runif(-1, 1)", -1, 1}};
  for (const Case& c : cases) {
    const double v = Value(c.text);
    EXPECT_GE(v, c.lo) << c.text;
    EXPECT_LE(v, c.hi) << c.text;
  }
}

// One generator per chunk: the draws of a series follow from the seed and the thread count.
TEST(DrawReproducibilityTest, FixedSeedAndThreadCountRepeatTheSeries) {
  // This test has no fixture, so it clears the shared error state itself, here and at its end.
  ClearError();
  constexpr int n = 20000;
  MemoryPage page(n);
  page.AddSeries("Y", std::vector<double>(n, 0.0));
  auto run = [&](int seed, int threads) {
    // Drawing advances the generators, so each run seeds the pool again; otherwise a second run
    // would go on where the first stopped and never repeat it.
    rndgen_pool_seed(seed);
    expr_set_thread_count(threads);
    RPNequation eq(&page);
    rpn_compile(eq, "y = rnd + @rnorm", kCompileGenr);
    eq.BindData(true);
    eq.SelectEvaluator(true);
    std::vector<double> out(n);
    rpn_solve_threaded(eq, ObsSelection::Range(0, n - 1), 0, n - 1, out.data(), threads);
    return out;
  };
  const std::vector<double> a = run(17, 4);
  const std::vector<double> b = run(17, 4);
  const std::vector<double> c = run(18, 4);
  EXPECT_EQ(ErrorCode(), 0);
  // The comparison is exact, without a tolerance: the same seed and thread count have to repeat
  // every one of the 20000 values.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // One thread is compared only with itself, because another thread count may split the rows
  // differently and so give other draws.
  EXPECT_EQ(run(17, 1), run(17, 1));
  // The thread count and the pool outlive this test; without these calls later tests would run
  // with the last count set here, which is 1.
  expr_set_thread_count(0);
  expr_thread_pool_shutdown();
  ClearError();
}

}  // namespace
