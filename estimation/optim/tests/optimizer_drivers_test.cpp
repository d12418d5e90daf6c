/*
 * Runs the optimiser drivers on problems with known answers: a normal likelihood over ten values,
 * Rosenbrock's function and a quadratic. ScalarCallbacks give the whole objective, while
 * VectorCallbacks give one contribution per observation, which the outer product of scores needs.
 * The drivers move p in place and fill a DriverOutcome. A return of 0 does not mean convergence: a
 * run stopped by its limit returns 0 as well, and only the outcome tells them apart.
 */
#include "estimation/optim/optimizer_drivers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/optim/newton_optimizer.h"

namespace optim {
namespace {

const Vec kSample = {2.1, 3.4, 1.9, 4.2, 3.3, 2.8, 3.9, 2.2, 3.1, 2.6};

// Normal log likelihood in (mean, log sd): maximised at the sample mean and the ML sd.
double loglik_t(const Vec& p, double v) {
  // Working with the log keeps the standard deviation positive for every p[1], so the optimiser
  // needs no bounds.
  const double s = std::exp(p[1]);
  const double z = (v - p[0]) / s;
  return -0.5 * std::log(2 * M_PI) - p[1] - 0.5 * z * z;
}

struct ClosedForm {
  double mean = 0, sd = 0;
  // The mean, 2.95 for this sample, must be complete before the deviations are summed. Dividing by
  // n rather than n - 1 gives the maximum likelihood value.
  ClosedForm() {
    for (double v : kSample) mean += v;
    mean /= static_cast<double>(kSample.size());
    for (double v : kSample) sd += (v - mean) * (v - mean);
    sd = std::sqrt(sd / static_cast<double>(kSample.size()));
  }
};

TEST(OptimizerDriversTest, LikelihoodByBfgsNewtonAndOuterProduct) {
  const ClosedForm cf;
  ScalarCallbacks scalar;
  scalar.objective = [](const Vec& p) {
    double s = 0;
    for (double v : kSample) s += loglik_t(p, v);
    return s;
  };
  for (int method : {kOptFlagBFGS, kOptFlagNewton}) {
    ClearError();
    Vec p = {0, 0};
    DriverOptions options;
    options.flags = method | kOptFlagMaximise;
    options.tolerance = 1e-12;
    DriverOutcome outcome;
    EXPECT_EQ(RunLikelihoodOptimizer(p, scalar, options, outcome), 0);
    EXPECT_EQ(outcome.estimationStatus, 0);
    EXPECT_NEAR(p[0], cf.mean, 1e-7);
    EXPECT_NEAR(std::exp(p[1]), cf.sd, 1e-7);
  }
  VectorCallbacks vector;
  vector.contributions = [](const Vec& p, Vec& values) {
    // Writes by index without resizing, so values must already hold one element per observation,
    // the count passed to the drivers.
    for (size_t t = 0; t < kSample.size(); ++t) values[t] = loglik_t(p, kSample[t]);
  };
  Vec p = {0, 0};
  DriverOptions options;
  options.flags = kOptFlagMaximise;
  options.tolerance = 1e-12;
  DriverOutcome outcome;
  EXPECT_EQ(RunOpgOptimizer(p, static_cast<int>(kSample.size()), 1, vector, options, outcome), 0);
  EXPECT_NEAR(p[0], cf.mean, 1e-6);
  EXPECT_NEAR(std::exp(p[1]), cf.sd, 1e-6);
  // The outer product of the scores at the optimum, against the closed-form scores.
  Vec opg;
  // Uses the p left by the run above, so the scores are taken at the optimum.
  ASSERT_TRUE(NumericOpgCovariance(p, static_cast<int>(kSample.size()), vector, opg));
  double s00 = 0;
  for (double v : kSample) {
    // The score for the mean is (v - mean) / sd^2. Only this first element of the matrix is
    // compared, with a tolerance relative to its size.
    const double score = (v - p[0]) / (std::exp(p[1]) * std::exp(p[1]));
    s00 += score * score;
  }
  EXPECT_NEAR(opg[0], s00, 1e-6 * s00);
}

TEST(OptimizerDriversTest, AStoppedRunIsNotRecordedAsConverged) {
  ClearError();
  ScalarCallbacks scalar;
  scalar.objective = [](const Vec& p) { return 100 * std::pow(p[1] - p[0] * p[0], 2) + std::pow(1 - p[0], 2); };
  Vec p = {-1.2, 1};
  DriverOptions options;
  options.flags = kOptFlagBFGS | kOptFlagMinimise;
  options.maxIterations = 2;
  DriverOutcome outcome;
  // Stopping at the limit is no error: the return value and the error code stay 0, and class 4 in
  // estimationStatus marks the run as not converged.
  EXPECT_EQ(RunLikelihoodOptimizer(p, scalar, options, outcome), 0);
  EXPECT_EQ(outcome.status, kOptIterationLimit);
  EXPECT_EQ(outcome.estimationStatus, 4);
  EXPECT_EQ(outcome.message, "Convergence not achieved after 2 iterations");
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(OptimizerDriversTest, AbsurdObjectiveValuesCountAsMissing) {
  ClearError();
  // The cut-offs are not symmetric: 1e100 is already missing on the positive side, while -1e299
  // still passes unchanged.
  EXPECT_TRUE(std::isnan(CleanObjective(-1e300)));
  EXPECT_TRUE(std::isnan(CleanObjective(1e100)));
  EXPECT_EQ(CleanObjective(-1e299), -1e299);
  // A pending error turns even an ordinary value into a missing one, and the call clears the
  // error.
  SetError(1739);
  EXPECT_TRUE(std::isnan(CleanObjective(3)));
  EXPECT_EQ(ErrorCode(), 0);
}

TEST(OptimizerDriversTest, NumericGradientAndHessianOfAQuadratic) {
  ScalarCallbacks scalar;
  scalar.objective = [](const Vec& p) { return 3 * p[0] * p[0] + p[0] * p[1] + 2 * p[1] * p[1]; };
  Vec g, H;
  ASSERT_TRUE(NumericGradient({1, 2}, scalar, false, g));
  // By hand the gradient at (1, 2) is (6 * 1 + 2, 1 + 4 * 2) = (8, 9), and the second derivatives
  // are 6, 1 and 4 at every point.
  EXPECT_NEAR(g[0], 8, 1e-8);
  EXPECT_NEAR(g[1], 9, 1e-8);
  ASSERT_TRUE(NumericHessian({1, 2}, scalar, H));
  EXPECT_NEAR(H[0], 6, 1e-5);
  EXPECT_NEAR(H[1], 1, 1e-5);
  EXPECT_NEAR(H[3], 4, 1e-5);
}

}  // namespace
}  // namespace optim
