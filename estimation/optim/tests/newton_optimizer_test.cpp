/*
 * Tests the optimiser as a whole and then its parts: the trust region step, the radius update, the
 * numeric derivatives and the status texts. The caller does the evaluating: Loop puts the next
 * point in x and returns true while it wants the objective there, and the gradient too when
 * RequestedOrder is at least 1. Once Loop returns false, x, f and Status hold the outcome.
 * DerivativeStepper::Advance works by the same exchange, for derivatives at one fixed point.
 */
#include "estimation/optim/newton_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"

namespace {

using optim::Vec;

// The minimum is 0 at (1, 1). At the start (-1.2, 1) the value is 100 * 0.44^2 + 2.2^2 = 24.2.
double rosenbrock(const Vec& x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); }
void rosenbrock_gradient(const Vec& x, Vec& g) {
  // At (-1.2, 1) the gradient is (-211.2 - 4.4, -88) = (-215.6, -88).
  g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
  g[1] = 200 * (x[1] - x[0] * x[0]);
}

struct Outcome {
  int status;
  int iterations;
  Vec x;
  double f;
  int evaluations;
};

// Drives the optimiser on Rosenbrock's function from (-1.2, 1).
Outcome run_rosenbrock(int flags, bool analyticGradient) {
  NewtonOptimizer opt(2, flags, 500, 1e-10);
  Vec x = {-1.2, 1.0};
  Vec g(2);
  double f = 0;
  int evaluations = 0;
  // With a null gradient pointer the optimiser gets objective values only, so it must form
  // derivatives from extra points, and each of those also passes through this loop and is counted.
  while (opt.Loop(x, f, analyticGradient ? &g : nullptr, nullptr)) {
    f = rosenbrock(x);
    // The gradient is refreshed only on request; at other points g still holds values from an
    // earlier x.
    if (analyticGradient && opt.RequestedOrder() >= 1) rosenbrock_gradient(x, g);
    ++evaluations;
  }
  return {opt.Status(), opt.Iterations(), x, f, evaluations};
}

TEST(NewtonOptimizerTest, RosenbrockByEveryMethodAndStepRule) {
  const int methods[] = {kOptFlagBFGS, kOptFlagNewton};
  const int rules[] = {kOptFlagMarquardt, kOptFlagDogleg, kOptFlagLineSearch};
  for (int m : methods)
    for (int r : rules)
      for (bool analytic : {true, false}) {
        // Method and step rule are separate bits of one flag word, so they combine by OR; with and
        // without an analytic gradient this makes 12 runs.
        const Outcome run = run_rosenbrock(m | r, analytic);
        SCOPED_TRACE(testing::Message() << "method " << m << " rule " << r << " analytic " << analytic);
        EXPECT_EQ(run.status, kOptConverged);
        EXPECT_NEAR(run.x[0], 1.0, 1e-6);
        EXPECT_NEAR(run.x[1], 1.0, 1e-6);
        EXPECT_LT(run.f, 1e-12);
      }
}

}  // namespace

namespace {

// f = 1/2 (x - m)' A (x - m) with A positive definite: every method lands on m.
TEST(NewtonOptimizerTest, QuadraticBowlIsSolvedWithTheCallersSignWhenMaximising) {
  // The leading minors are 4, 11 and 21, which confirms that A is positive definite and m the only
  // minimum.
  const Vec A = {4, 1, 0, 1, 3, 0.5, 0, 0.5, 2};
  const Vec m = {1, -2, 3};
  // The gradient is A d and the value is half of d'(A d), so one product serves both. At the
  // origin d = (-1, 2, -3), A d = (-2, 3.5, -5) and the value is 12.
  auto value = [&](const Vec& x, Vec* g) {
    Vec d = {x[0] - m[0], x[1] - m[1], x[2] - m[2]};
    Vec Ad;
    optim::MatVec(A, 3, d, Ad);
    if (g) *g = Ad;
    return 0.5 * optim::Dot(d, Ad);
  };
  for (int method : {kOptFlagBFGS, kOptFlagNewton}) {
    for (bool maximise : {false, true}) {
      NewtonOptimizer opt(3, method | (maximise ? kOptFlagMaximise : 0), 200, 1e-12);
      Vec x = {0, 0, 0}, g(3);
      double f = 0;
      while (opt.Loop(x, f, &g, nullptr)) {
        f = value(x, opt.RequestedOrder() >= 1 ? &g : nullptr);
        // Value and gradient must change sign together, and only when kOptFlagMaximise is set;
        // flipping just one would make the gradient point against the objective.
        if (maximise) {
          f = -f;
          if (opt.RequestedOrder() >= 1)
            for (double& v : g) v = -v;
        }
      }
      SCOPED_TRACE(testing::Message() << "method " << method << " maximise " << maximise);
      EXPECT_EQ(opt.Status(), kOptConverged);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], m[i], 1e-8);
      EXPECT_NEAR(f, 0, 1e-14);
      // The Hessian handed back at the solution carries the caller's sign.
      const Vec& H = opt.Hessian();
      EXPECT_NEAR(H[0], maximise ? -4 : 4, 1e-5);
    }
  }
}

TEST(NewtonOptimizerTest, StartingValueFailuresEndWithTheirStatus) {
  {
    NewtonOptimizer opt(2, kOptFlagNewton, 100, 1e-8);
    Vec x = {na_value(), 1};
    double f = 0;
    // A missing starting value ends the run on the first call, before any evaluation is asked for.
    EXPECT_FALSE(opt.Loop(x, f, nullptr, nullptr));
    EXPECT_EQ(opt.Status(), kOptStartNA);
  }
  {
    NewtonOptimizer opt(2, kOptFlagNewton, 100, 1e-8);
    Vec x = {1, 1};
    double f = 0;
    while (opt.Loop(x, f, nullptr, nullptr)) f = na_value();
    // Here the start is valid, so the failure only shows once the objective has been evaluated,
    // and it gets a different status.
    EXPECT_EQ(opt.Status(), kOptStartObjectiveNA);
  }
  {
    NewtonOptimizer opt(0, kOptFlagBFGS, 100, 1e-8);
    Vec x;
    double f = 0;
    // With no parameters the objective is still requested once, so that f gets a value; the second
    // call then ends as converged.
    EXPECT_TRUE(opt.Loop(x, f, nullptr, nullptr));
    EXPECT_FALSE(opt.Loop(x, f, nullptr, nullptr));
    EXPECT_EQ(opt.Status(), kOptConverged);
  }
}

TEST(NewtonOptimizerTest, IterationLimitIsReportedAsNotConverged) {
  NewtonOptimizer opt(2, kOptFlagBFGS, 3, 1e-12);
  Vec x = {-1.2, 1.0}, g(2);
  double f = 0;
  while (opt.Loop(x, f, &g, nullptr)) {
    f = rosenbrock(x);
    if (opt.RequestedOrder() >= 1) rosenbrock_gradient(x, g);
  }
  EXPECT_EQ(opt.Status(), kOptIterationLimit);
  // The count reported on hitting the limit equals the limit itself, not one more.
  EXPECT_EQ(opt.Iterations(), 3);
}

TEST(NewtonOptimizerTest, AZeroCurvatureDirectionAtTheSolutionFailsTheGradientTest) {
  // f = x0^2 + 0 * x1: the Hessian is singular, the second coordinate's curvature is zero.
  NewtonOptimizer opt(2, kOptFlagNewton, 100, 1e-10);
  Vec x = {1, 1}, g(2);
  double f = 0;
  while (opt.Loop(x, f, &g, nullptr)) {
    f = x[0] * x[0];
    if (opt.RequestedOrder() >= 1) g = {2 * x[0], 0};
  }
  // The second gradient element is zero everywhere, but the run must still not report
  // kOptConverged, since the curvature in that direction is zero.
  EXPECT_EQ(opt.Status(), kOptNonZeroGradient);
}

TEST(TrustRegionStepTest, IndefiniteHessianStepsStayInsideTheRegionAndDescend) {
  // H has eigenvalues 2 and -1: the model is unbounded below; each rule must give a step no
  // longer than the radius with a positive predicted reduction.
  const Vec H = {2, 0, 0, -1};
  const Vec g = {1, 0.5};
  for (int rule : {kStepMarquardt, kStepDogleg, kStepLineSearch}) {
    TrustRegionStepHelper helper;
    helper.SetModel(H, g, 2);
    Vec p;
    double length = 0, slope = 0, predicted = 0, mu = 0;
    const double radius = 0.8;
    const bool full = helper.ComputeStep(p, length, slope, predicted, radius, mu, rule);
    SCOPED_TRACE(testing::Message() << "rule " << rule);
    EXPECT_FALSE(full);
    // The check leaves 10 percent of slack, so a step up to 0.88 long passes.
    EXPECT_LE(length, radius * 1.1 + 1e-12);
    EXPECT_LT(slope, 0);
    EXPECT_GT(predicted, 0);
    // Recomputes the reduction from the returned step, so that p and predicted cannot drift apart.
    EXPECT_NEAR(predicted, -(optim::Dot(g, p) + 0.5 * optim::QuadForm(H, 2, p)), 1e-12);
  }
}

TEST(TrustRegionStepTest, PositiveDefiniteModelInsideTheRadiusTakesTheNewtonStep) {
  const Vec H = {2, 0, 0, 4};
  const Vec g = {2, 4};  // Newton step (-1, -1)
  for (int rule : {kStepMarquardt, kStepDogleg, kStepLineSearch}) {
    TrustRegionStepHelper helper;
    helper.SetModel(H, g, 2);
    Vec p;
    // mu starts at a nonzero value so that the zero expected below for the Marquardt rule shows
    // that ComputeStep reset it.
    double length = 0, slope = 0, predicted = 0, mu = 5;
    EXPECT_TRUE(helper.ComputeStep(p, length, slope, predicted, 10, mu, rule));
    EXPECT_NEAR(p[0], -1, 1e-14);
    EXPECT_NEAR(p[1], -1, 1e-14);
    EXPECT_NEAR(predicted, 3, 1e-14);  // -g'p - p'Hp/2 = 6 - 3
    if (rule == kStepMarquardt) {
      EXPECT_EQ(mu, 0);
    }
  }
}

TEST(TrustRegionStepTest, RadiusUpdateShrinksOnFailureAndGrowsOnAGoodStep) {
  double radius = 1, mu = 1;
  // A missing value in sixth place means the trial point could not be evaluated. The step counts
  // as failed: the result is -1, the radius shrinks and mu grows tenfold.
  EXPECT_EQ(UpdateTrustRegion(radius, mu, 0.5, -1, 1, na_value(), kStepMarquardt, 0.25, 0.75, false), -1);
  EXPECT_DOUBLE_EQ(radius, 0.1);  // min(1, 10 * 0.5) * 0.1
  EXPECT_DOUBLE_EQ(mu, 10);
  // Both are changed in place by the call above, so they are reset before the next case.
  radius = 1;
  mu = 1;
  // 0.9 lies above the upper threshold 0.75 and gives 1, while 0.5 in the last call lies between
  // 0.25 and 0.75 and gives 0. A result of 1 need not enlarge the radius: here it stays at 1.
  EXPECT_EQ(UpdateTrustRegion(radius, mu, 0.5, -1, 1, 0.9, kStepDogleg, 0.25, 0.75, false), 1);
  EXPECT_DOUBLE_EQ(radius, 1.0);
  EXPECT_EQ(UpdateTrustRegion(radius, mu, 0.5, -1, 1, 0.5, kStepDogleg, 0.25, 0.75, false), 0);
}

TEST(DerivativeStepperTest, NumericGradientAndHessianOfASmoothFunction) {
  // f = exp(x0) * sin(x1) + x0^2 x1 at (0.3, 1.1) against the closed forms.
  auto f = [](const Vec& x) { return std::exp(x[0]) * std::sin(x[1]) + x[0] * x[0] * x[1]; };
  const Vec x0 = {0.3, 1.1};
  // The closed forms are differentiated by hand; the later constants 0.09 and 0.6 are x0 squared
  // and 2 * x0 at x0 = 0.3.
  const double gx = std::exp(0.3) * std::sin(1.1) + 2 * 0.3 * 1.1;
  const double gy = std::exp(0.3) * std::cos(1.1) + 0.09;
  const double hxx = std::exp(0.3) * std::sin(1.1) + 2 * 1.1;
  const double hxy = std::exp(0.3) * std::cos(1.1) + 0.6;
  const double hyy = -std::exp(0.3) * std::sin(1.1);
  // Each accuracy setting is paired with the gradient error it must reach, loosened tenfold in the
  // checks: 1e-5, 1e-7 and 1e-9. The Hessian is held to 1e-4 in all three cases.
  struct Case {
    double accuracy;
    double tolerance;
  } cases[] = {{1, 1e-6}, {1e-5, 1e-8}, {DerivativeStepper::kMachinePrecision, 1e-10}};
  for (const Case& c : cases) {
    DerivativeStepper stepper;
    stepper.Init(2, 2, 0, c.accuracy, true, DerivativeStepper::kMachinePrecision);
    Vec x = x0, g(2), H(4);
    double value = 0;
    while (stepper.Advance(x, value, &g, &H)) value = f(x);
    SCOPED_TRACE(testing::Message() << "accuracy " << c.accuracy);
    // Advance moves x to probe nearby points, so it must put back the exact starting point, and
    // value must be the one at that point rather than at the last probe.
    EXPECT_EQ(x, x0);
    EXPECT_DOUBLE_EQ(value, f(x0));
    EXPECT_NEAR(g[0], gx, c.tolerance * 10);
    EXPECT_NEAR(g[1], gy, c.tolerance * 10);
    EXPECT_NEAR(H[0], hxx, 1e-4);
    EXPECT_NEAR(H[1], hxy, 1e-4);
    EXPECT_NEAR(H[3], hyy, 1e-4);
    EXPECT_FALSE(stepper.NADerivative());
  }
}

TEST(DerivativeStepperTest, OneSidedGradientAtTheEdgeOfTheDomain) {
  // sqrt(x) at x = 0 + tiny step: the left side is NA; the central scheme falls back to one side.
  DerivativeStepper stepper;
  stepper.Init(1, 1, 0, 1e-5, true, DerivativeStepper::kMachinePrecision);
  // The true slope here is 1 + 1 / (2 * sqrt(1e-9)), about 15812, and changes too fast for a
  // difference to match it closely, so only its sign is checked.
  Vec x = {1e-9}, g(1);
  double f = 0;
  while (stepper.Advance(x, f, &g, nullptr)) f = x[0] < 0 ? na_value() : std::sqrt(x[0]) + x[0];
  EXPECT_FALSE(stepper.NADerivative());
  EXPECT_GT(g[0], 0);
}

TEST(DerivativeStepperTest, SuppliedGradientWithoutNAIsNotRecomputed) {
  DerivativeStepper stepper;
  stepper.Init(2, 1, 2, 1, true, DerivativeStepper::kMachinePrecision);
  Vec x = {1, 2}, g(2);
  double f = 0;
  int evaluations = 0;
  while (stepper.Advance(x, f, &g, nullptr)) {
    f = x[0] * x[1];
    if (stepper.RequestedOrder() >= 1) g = {x[1], x[0]};
    ++evaluations;
  }
  // The gradient arrives with the value, so one evaluation is enough; differences would have
  // needed further points. At (1, 2) it is (x1, x0) = (2, 1), with an achieved accuracy of 0.
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(stepper.AchievedAccuracy(), 0);
  EXPECT_EQ(g, (Vec{2, 1}));
}

TEST(OptStatusTextTest, TextsClassesAndErrors) {
  struct Case {
    int status;
    int iterations;
    const char* text;
    int outcomeClass;
    bool result;
    int error;
  } cases[] = {
      {0, 1, "Convergence achieved after 1 iteration", 0, true, 0},
      {0, 0, "Convergence achieved after 0 iterations", 0, true, 0},
      {101, 12, "Convergence not achieved after 12 iterations", 4, true, 1332},
      {103, 12, "Failure to improve objective (non-zero gradients) after 12 iterations", 3, true, 1678},
      {104, 2, "Failure to improve objective (singular hessian) after 2 iterations", 2, true, 1678},
      {1001, 0, "Optimization failed: unable to evaluate objective at optimization starting values", 1, false, 1739},
      {-2, 3, "Iteration 3 (calculating derivatives) ...", 4, true, 0},
      {-1000, 3, "No optimization results", 1, false, 0},
      {55, 2, " after 2 iterations", 7, true, 0},
  };
  for (const Case& c : cases) {
    ClearError();
    // Preset to 7 so that the case with the unknown status 55 can show that the class is then left
    // untouched.
    int outcomeClass = 7;
    vstring text;
    EXPECT_EQ(OptStatusText(c.status, c.iterations, outcomeClass, text, true, "Objective"), c.result);
    EXPECT_EQ(text.str(), c.text);
    EXPECT_EQ(outcomeClass, c.outcomeClass) << c.status;
    EXPECT_EQ(ErrorCode(), c.error) << c.status;
  }
  ClearError();
  int outcomeClass = 0;
  vstring text;
  // With the fifth argument false the same status still returns false but raises no error; with
  // true it sets error 704.
  EXPECT_FALSE(OptStatusText(1000, 0, outcomeClass, text, false, "x"));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(OptStatusText(1000, 0, outcomeClass, text, true, "x") == false);
  EXPECT_EQ(ErrorCode(), 704);
  ClearError();
}

}  // namespace
