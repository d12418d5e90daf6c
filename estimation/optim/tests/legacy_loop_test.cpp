/*
 * Runs the MlCovState maximiser on a quadratic whose maximum is (1, -2). The state is given
 * pointers to the elements of q.b and callbacks that capture q by reference, so it moves the
 * parameters in place and q must outlive it. LineSearchLoop and LineSearchStep both start from (5,
 * 5). Failures show up in the return code, the owner status, the notes or the shared error code.
 */
#include "estimation/optim/legacy_loop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"

namespace {

using optim::Vec;

// Maximises -(b0 - 1)^2 - 10 (b1 + 2)^2 with its exact gradient and curvature diag(2, 20).
struct Quadratic {
  Vec b = {5, 5};
  MlCovState* record = nullptr;
  double Objective(double& value) {
    value = -(b[0] - 1) * (b[0] - 1) - 10 * (b[1] + 2) * (b[1] + 2);
    return value;
  }
  // Fills a symmetric 3 by 3 array: the gradient borders it in the first row and column, and the
  // negated second derivatives sit on the rest of the diagonal. At (5, 5) the gradient entries are
  // -8 and -140.
  void Derivatives(Vec& m) {
    std::fill(m.begin(), m.end(), 0.0);
    m[3] = -2 * (b[0] - 1);
    m[6] = -20 * (b[1] + 2);
    m[1] = m[3];
    m[2] = m[6];
    m[4] = 2;
    m[8] = 20;
  }
};

MlCovState make_state(Quadratic& q, double convergence, int maxIterations) {
  // The addresses point into q.b's storage, so resizing that vector while the state is in use
  // would leave them dangling.
  return MlCovState({&q.b[0], &q.b[1]}, [&q](double& v) { return q.Objective(v); },
                    [&q](Vec& m) { q.Derivatives(m); }, convergence, maxIterations);
}

TEST(LegacyLoopTest, MarquardtLoopFindsTheMaximumAndInvertsTheCurvature) {
  ClearError();
  Quadratic q;
  MlCovState state = make_state(q, 1e-8, 100);
  EXPECT_EQ(state.LineSearchLoop(0, 0), 0);
  EXPECT_EQ(state.OwnerStatus(), kLegacyOwnerConverged);
  EXPECT_NEAR(q.b[0], 1, 1e-8);
  EXPECT_NEAR(q.b[1], -2, 1e-8);
  // The covariance is the inverse of diag(2, 20), that is 1/2 and 1/20, at positions 0 and 3 of a
  // 2 by 2 matrix.
  EXPECT_NEAR(state.Covariance()[0], 0.5, 1e-12);
  EXPECT_NEAR(state.Covariance()[3], 0.05, 1e-12);
  ASSERT_FALSE(state.Notes().empty());
  // rfind with position 0 is a prefix test, which leaves the iteration count open.
  EXPECT_EQ(state.Notes()[0].rfind("Convergence achieved after ", 0), 0u);
}

TEST(LegacyLoopTest, StepLengthSearchFindsTheMaximum) {
  ClearError();
  Quadratic q;
  MlCovState state = make_state(q, 1e-8, 100);
  EXPECT_EQ(state.LineSearchStep(1), 0);
  EXPECT_NEAR(q.b[0], 1, 1e-7);
  EXPECT_NEAR(q.b[1], -2, 1e-7);
}

TEST(LegacyLoopTest, IterationLimitAndStartFailures) {
  ClearError();
  {
    Quadratic q;
    MlCovState state = make_state(q, 1e-8, 1);
    EXPECT_EQ(state.LineSearchLoop(0, 0), 3);
    EXPECT_EQ(state.OwnerStatus(), kLegacyOwnerNotConverged);
    EXPECT_EQ(state.Notes()[0], "Convergence not achieved after 1 iteration");
  }
  {
    Quadratic q;
    q.b[1] = na_value();
    MlCovState state = make_state(q, 1e-8, 10);
    state.LineSearchLoop(0, 0);
    EXPECT_EQ(ErrorCode(), 704);
    // The error code outlives the state, so it is cleared before later tests run.
    ClearError();
  }
}

}  // namespace
