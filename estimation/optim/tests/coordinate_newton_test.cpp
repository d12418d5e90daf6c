/*
 * Tests NewtonOptimizer with the coordinate flag, which changes one coefficient per trial. The
 * helper run drives the Loop protocol on a Problem, with supplied derivatives or with null
 * pointers so that the optimiser has to form its own. The tests cover flag handling, both
 * directions of optimisation, a slow curved valley, convergence across all coordinates, and early
 * stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "estimation/optim/newton_optimizer.h"

namespace {

using optim::Vec;

constexpr int kCoordinateNewton = kOptFlagNewton | kOptFlagCoordinate;

// An objective with its gradient and full Hessian (row-major n x n).
struct Problem {
  int n;
  std::function<double(const Vec&)> f;
  std::function<void(const Vec&, Vec&, Vec&)> derivatives;
};

struct Outcome {
  int status;
  int iterations;
  Vec x;
  double f;
  int evaluations;
};

Outcome run(const Problem& p, Vec x, int flags, bool supplyDerivatives, int maxIterations = 500) {
  NewtonOptimizer opt(p.n, flags, maxIterations, 1e-10);
  Vec g(static_cast<size_t>(p.n)), H(static_cast<size_t>(p.n * p.n));
  double f = 0;
  int evaluations = 0;
  while (opt.Loop(x, f, supplyDerivatives ? &g : nullptr, supplyDerivatives ? &H : nullptr)) {
    f = p.f(x);
    if (supplyDerivatives) {
      // Derivatives go into scratch vectors and are copied only up to the requested order, so g
      // and H keep their earlier content when the optimiser did not ask for them.
      Vec gg(g.size()), hh(H.size());
      p.derivatives(x, gg, hh);
      if (opt.RequestedOrder() >= 1) g = gg;
      if (opt.RequestedOrder() >= 2) H = hh;
    }
    ++evaluations;
  }
  return {opt.Status(), opt.Iterations(), x, f, evaluations};
}

// f = 1/2 (x - m)' A (x - m) with a coupled positive definite A.
Problem bowl() {
  // Static storage lets the lambdas below use the arrays without capturing them, and keeps them
  // alive after bowl returns.
  static const double A[9] = {4, 1, 0.5, 1, 3, 0.2, 0.5, 0.2, 2};
  static const double m[3] = {1, -2, 3};
  Problem p;
  p.n = 3;
  p.f = [](const Vec& x) {
    double s = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += 0.5 * (x[i] - m[i]) * A[i * 3 + j] * (x[j] - m[j]);
    return s;
  };
  p.derivatives = [](const Vec& x, Vec& g, Vec& H) {
    for (int i = 0; i < 3; ++i) {
      g[i] = 0;
      for (int j = 0; j < 3; ++j) {
        g[i] += A[i * 3 + j] * (x[j] - m[j]);
        H[i * 3 + j] = A[i * 3 + j];
      }
    }
  };
  return p;
}

Problem rosenbrock() {
  Problem p;
  p.n = 2;
  // The minimum is 0 at (1, 1), at the bottom of the curved valley x1 = x0 squared.
  p.f = [](const Vec& x) { return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2); };
  p.derivatives = [](const Vec& x, Vec& g, Vec& H) {
    g[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
    g[1] = 200 * (x[1] - x[0] * x[0]);
    H[0] = 1200 * x[0] * x[0] - 400 * x[1] + 2;
    H[1] = H[2] = -400 * x[0];
    H[3] = 200;
  };
  return p;
}

TEST(CoordinateNewtonTest, ConfigureTakesLineSearchAndRejectsCoordinateWithoutNewton) {
  NewtonOptimizer opt(2, kCoordinateNewton | kOptFlagMarquardt | kOptFlagDogleg, 100, 1e-8);
  // The low three bits hold the step rule: Marquardt and dogleg were asked for, yet line search is
  // what remains.
  EXPECT_EQ(opt.Flags() & 7, kOptFlagLineSearch);
  EXPECT_TRUE(opt.Configure(kCoordinateNewton, 100, 1e-8, DerivativeStepper::kMachinePrecision, 0.25));
  EXPECT_FALSE(opt.Configure(kOptFlagCoordinate, 100, 1e-8, DerivativeStepper::kMachinePrecision, 0.25));
}

TEST(CoordinateNewtonTest, QuadraticBowlReachesItsMinimum) {
  for (bool supplied : {true, false}) {
    SCOPED_TRACE(supplied ? "supplied derivatives" : "numeric derivatives");
    const Outcome r = run(bowl(), {0, 0, 0}, kCoordinateNewton, supplied);
    EXPECT_EQ(r.status, kOptConverged);
    EXPECT_NEAR(r.x[0], 1, 1e-6);
    EXPECT_NEAR(r.x[1], -2, 1e-6);
    EXPECT_NEAR(r.x[2], 3, 1e-6);
    // Consistent with the position checks: errors of 1e-6 in each coordinate, with no eigenvalue
    // of A above its largest row sum 5.5, give at most 0.5 * 5.5 * 3e-12, about 8e-12.
    EXPECT_LT(r.f, 1e-11);
  }
}

TEST(CoordinateNewtonTest, MaximisingGivesBackTheCallersSign) {
  Problem p = bowl();
  // The lambdas capture p by value, so neg does not depend on the life of the local p.
  Problem neg{p.n, [p](const Vec& x) { return -p.f(x); }, [p](const Vec& x, Vec& g, Vec& H) {
                p.derivatives(x, g, H);
                for (double& v : g) v = -v;
                for (double& v : H) v = -v;
              }};
  NewtonOptimizer opt(3, kCoordinateNewton | kOptFlagMaximise, 500, 1e-10);
  Vec x = {0, 0, 0}, g(3), H(9);
  double f = 0;
  while (opt.Loop(x, f, &g, &H)) {
    f = neg.f(x);
    Vec gg(3), hh(9);
    neg.derivatives(x, gg, hh);
    if (opt.RequestedOrder() >= 1) g = gg;
    if (opt.RequestedOrder() >= 2) H = hh;
  }
  EXPECT_EQ(opt.Status(), kOptConverged);
  EXPECT_NEAR(x[1], -2, 1e-6);
  // The negated bowl has its maximum 0 at m, so a positive f would mean that the sign had not been
  // turned back.
  EXPECT_LE(f, 0);
  EXPECT_NEAR(H[0], -4, 1e-4);  // the caller's (negative definite) Hessian
}

TEST(CoordinateNewtonTest, RosenbrockReachesItsMinimum) {
  // Coordinate moves creep along the curved valley: on it the x0 step is about (1 - x0)/400,
  // so some ten thousand iterations are needed and the step test stops within about 1e-7.
  const Outcome r = run(rosenbrock(), {-1.2, 1.0}, kCoordinateNewton, true, 200000);
  EXPECT_EQ(r.status, kOptConverged);
  // Guards the premise of the test: a run this long shows that the slow path along the valley was
  // really followed.
  EXPECT_GT(r.iterations, 1000);
  EXPECT_NEAR(r.x[0], 1, 1e-6);
  // The tolerance is twice that of x0, because on the valley an error e in x0 gives about 2e in
  // x1.
  EXPECT_NEAR(r.x[1], 1, 2e-6);
  EXPECT_LT(r.f, 1e-12);
}

// f = sum (x_i - m_i)^2 from a start where coordinate 0 is already at its optimum: the run must
// not end when that one coordinate has converged, and every trial moves a single coordinate.
TEST(CoordinateNewtonTest, ConvergenceNeedsEveryCoordinateInARow) {
  static const double m[3] = {1, 2, 3};
  NewtonOptimizer opt(3, kCoordinateNewton, 500, 1e-10);
  // previous starts equal to x, so the first evaluation at the starting point counts as no move.
  Vec x = {1, 0, 0}, g(3), H(9), previous = x;
  double f = 0;
  int multiMoves = 0;
  while (opt.Loop(x, f, &g, &H)) {
    int moved = 0;
    // Each comparison adds 0 or 1, giving the number of coordinates that differ from the last
    // trial.
    for (int i = 0; i < 3; ++i) moved += x[i] != previous[i];
    multiMoves += moved > 1;
    previous = x;
    f = 0;
    // Only the diagonal is written below, so the other entries have to be zeroed on every pass.
    std::fill(H.begin(), H.end(), 0.0);
    for (int i = 0; i < 3; ++i) {
      f += (x[i] - m[i]) * (x[i] - m[i]);
      g[i] = 2 * (x[i] - m[i]);
      H[i * 3 + i] = 2;
    }
    // Exact equality is intended: the gradient of coordinate 0 is exactly 0 at its optimum, so no
    // trial may shift it even by rounding.
    EXPECT_EQ(x[0], 1);
  }
  EXPECT_EQ(opt.Status(), kOptConverged);
  EXPECT_EQ(multiMoves, 0);
  EXPECT_NEAR(x[1], 2, 1e-9);
  EXPECT_NEAR(x[2], 3, 1e-9);
  // H[4] is the diagonal entry of coordinate 1, at 1 * 3 + 1.
  EXPECT_NEAR(H[4], 2, 1e-12);
}

TEST(CoordinateNewtonTest, IterationLimitAndStartingFailures) {
  // Five iterations are far too few here, as the test above needs more than a thousand.
  EXPECT_EQ(run(rosenbrock(), {-1.2, 1.0}, kCoordinateNewton, true, 5).status, kOptIterationLimit);
  // One NaN coefficient is enough to refuse the start, even though the first one is valid.
  EXPECT_EQ(run(rosenbrock(), {-1.2, NAN}, kCoordinateNewton, true).status, kOptStartNA);
  Problem bad = bowl();
  // The start itself is valid here, so the failure has to be reported for the objective and not
  // for the coefficients.
  bad.f = [](const Vec&) { return NAN; };
  EXPECT_EQ(run(bad, {0, 0, 0}, kCoordinateNewton, true).status, kOptStartObjectiveNA);
}

}  // namespace
