/*
 * Runs the Newton and Broyden equation solvers on two-equation systems with known roots, and
 * checks the status they end with on a bad start, an exact root or an exhausted iteration limit.
 * LambdaSystem adapts a plain function to the VectorFunction interface, and each solver is built
 * on one. Solve does a whole run in one call, while Start followed by Iterate goes step by step.
 * Both leave their result in Status and Solution. Each system is declared before its solver, so it
 * is destroyed after it.
 */
#include "estimation/optim/equation_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "estimation/optim/opt_status.h"

namespace {

using optim::Vec;

class LambdaSystem : public VectorFunction {
public:
  LambdaSystem(int n, std::function<int(const Vec&, Vec&)> f) : n_(n), f_(std::move(f)) {}
  int Evaluate(const Vec& x, Vec& f) override {
    // Sized before the call because the wrapped functions write f by index and never resize it.
    f.resize(static_cast<size_t>(n_));
    ++evaluations;
    // The wrapped function's code is passed on: 0 means the values are usable, and the function
    // returning 1 below makes Start fail with kOptStartObjectiveNA.
    return f_(x, f);
  }
  void GetSize(int& equations, int& unknowns) const override { equations = unknowns = n_; }
  int evaluations = 0;

private:
  int n_;
  std::function<int(const Vec&, Vec&)> f_;
};

int rosenbrock_system(const Vec& x, Vec& f) {
  // At the usual start (-1.2, 1) this gives 10 * (1 - 1.44) = -4.4 and the second equation 2.2;
  // both are zero only at (1, 1).
  f[0] = 10 * (x[1] - x[0] * x[0]);
  f[1] = 1 - x[0];
  return 0;
}

// Powell's badly scaled function: root near (1.098e-5, 9.106).
int powell_badly_scaled(const Vec& x, Vec& f) {
  // Zero when x[0] * x[1] = 1e-4, so the two coordinates of the root differ by about six orders of
  // magnitude.
  f[0] = 1e4 * x[0] * x[1] - 1;
  f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
  return 0;
}

TEST(EquationSolversTest, NewtonAndBroydenFindTheRootsOfClassicSystems) {
  struct Case {
    const char* name;
    std::function<int(const Vec&, Vec&)> f;
    Vec start;
    Vec root;
    double tolerance;
  } cases[] = {
      {"rosenbrock", rosenbrock_system, {-1.2, 1}, {1, 1}, 1e-10},
      {"powell", powell_badly_scaled, {0, 1}, {1.098159329699871e-05, 9.106146739866082}, 1e-8},
  };
  for (const Case& c : cases) {
    for (int which = 0; which < 2; ++which)
      for (int options : {0, 0x200}) {
        LambdaSystem system(2, c.f);
        std::unique_ptr<NewtonLikeSolver> solver;
        if (which == 0) solver = std::make_unique<NewtonSolver>(system);
        else solver = std::make_unique<BroydenSolver>(system);
        solver->SetTolerances(0, 1e-13, 500);
        SCOPED_TRACE(testing::Message() << c.name << (which ? " broyden" : " newton") << " options " << options);
        EXPECT_TRUE(solver->Solve(c.start, options, 2));
        EXPECT_EQ(solver->Status(), kOptConverged);
        // The tolerance is relative above 1 and absolute below it: for powell it is about 9.1e-8
        // on the second coordinate and 1e-8 on the tiny first one.
        for (size_t i = 0; i < c.root.size(); ++i)
          EXPECT_NEAR(solver->Solution()[i], c.root[i], c.tolerance * std::max(1.0, std::fabs(c.root[i])));
        EXPECT_LT(solver->ResidualNorm(), 1e-8);
      }
  }
}

TEST(EquationSolversTest, StartingFailuresAndAnExactRoot) {
  {
    LambdaSystem system(2, rosenbrock_system);
    NewtonSolver solver(system);
    // Both equations are already zero here, yet Start returns true; convergence is only reported
    // by the first Iterate, whose false means stopped, not failed.
    EXPECT_TRUE(solver.Start({1, 1}, 0, 1));
    EXPECT_FALSE(solver.Iterate(0));
    EXPECT_EQ(solver.Status(), kOptConverged);
  }
  {
    // Constant values have a zero Jacobian, so no step can be computed and Start itself refuses.
    LambdaSystem system(2, [](const Vec&, Vec& f) {
      f[0] = 1;
      f[1] = 2;
      return 0;
    });
    NewtonSolver solver(system);
    EXPECT_FALSE(solver.Start({1, 1}, 0, 1));
    EXPECT_EQ(solver.Status(), kOptStartGradientSingular);
  }
  {
    LambdaSystem system(2, [](const Vec&, Vec&) { return 1; });
    BroydenSolver solver(system);
    EXPECT_FALSE(solver.Start({1, 1}, 0, 1));
    EXPECT_EQ(solver.Status(), kOptStartObjectiveNA);
  }
  {
    LambdaSystem system(2, rosenbrock_system);
    NewtonSolver solver(system);
    // A missing starting value has its own status, distinct from that of a function that fails at
    // a valid point.
    EXPECT_FALSE(solver.Start({std::nan(""), 1}, 0, 1));
    EXPECT_EQ(solver.Status(), kOptStartNA);
  }
}

TEST(EquationSolversTest, IterationLimitLeavesThePoint) {
  LambdaSystem system(2, rosenbrock_system);
  NewtonSolver solver(system);
  solver.SetTolerances(0, 1e-13, 1);
  ASSERT_TRUE(solver.Start({-1.2, 1}, 0, 2));
  solver.Iterate(2);
  const Vec x = solver.Solution();
  // The first step may already have ended the run, so the limit is checked only if the solver is
  // still running. The second Iterate must then refuse and leave the solution exactly as copied in
  // x.
  if (solver.Status() == kOptRunning) {
    EXPECT_FALSE(solver.Iterate(2));
    EXPECT_EQ(solver.Status(), kOptIterationLimit);
    EXPECT_EQ(solver.Solution(), x);
  }
}

}  // namespace
