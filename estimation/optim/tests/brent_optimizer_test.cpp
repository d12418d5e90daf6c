/*
 * Tests BrentOptimizer through its calling loop: Step puts a point in x, the test stores the
 * objective there in f, and the next Step reads it. The cases cover a given bracket, a search from
 * a starting point and runs that stop early.
 */
#include "estimation/optim/brent_optimizer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "estimation/optim/opt_status.h"

namespace {

TEST(BrentOptimizerTest, FirstPointOfTheUnitBracketIsTheGoldenSection) {
  BrentOptimizer opt(0, 1e-12, 100);
  opt.SetBracket(0, 1);
  double x = 0, f = 0;
  ASSERT_TRUE(opt.Step(x, f));
  // The golden section point of [0, 1] is (3 - sqrt(5)) / 2.
  EXPECT_DOUBLE_EQ(x, 0.3819660112501051);
}

TEST(BrentOptimizerTest, MinimisesAndMaximisesInsideABracket) {
  // cos has its minimum on [2, 4] at pi; -cos its maximum there.
  for (bool maximise : {false, true}) {
    BrentOptimizer opt(maximise ? 0x1000 : 0, 1e-10, 200);
    opt.SetBracket(2, 4);
    double x = 0, f = 0;
    while (opt.Step(x, f)) f = maximise ? -std::cos(x) : std::cos(x);
    EXPECT_EQ(opt.Status(), kOptConverged);
    EXPECT_NEAR(x, M_PI, 1e-8);
  }
}

TEST(BrentOptimizerTest, BracketSearchFromAStartingPoint) {
  BrentOptimizer opt(0, 1e-10, 500);
  // Without SetBracket, x on entry is the starting point.
  double x = 10, f = 0;
  while (opt.Step(x, f)) f = (x - 3.5) * (x - 3.5) + 1;
  EXPECT_EQ(opt.Status(), kOptConverged);
  EXPECT_NEAR(x, 3.5, 1e-6);
}

TEST(BrentOptimizerTest, FailuresAndTheIterationLimit) {
  {
    BrentOptimizer opt(0, 1e-10, 500);
    double x = std::nan(""), f = 0;
    // A NaN start is refused by the first Step, before any evaluation.
    EXPECT_FALSE(opt.Step(x, f));
    EXPECT_EQ(opt.Status(), kOptStartNA);
  }
  {
    // Three iterations cannot narrow [0, 10] to this tolerance.
    BrentOptimizer opt(0, 1e-14, 3);
    opt.SetBracket(0, 10);
    double x = 0, f = 0;
    while (opt.Step(x, f)) f = (x - 7) * (x - 7);
    EXPECT_EQ(opt.Status(), kOptIterationLimit);
  }
}

}  // namespace
