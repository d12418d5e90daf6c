/*
 * Checks the one-dimensional root solver on functions with known roots and on starts that must
 * fail or stall. Fn wraps a plain function and supplies values only, while DiffFn also offers a
 * derivative and counts its calls. Solve runs to the end, whereas Start and Step expose single
 * moves; Status then tells why the solver stopped.
 */
#include "estimation/optim/scalar_root_solver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "estimation/optim/opt_status.h"

namespace {

class Fn : public ScalarFunction {
public:
  explicit Fn(std::function<double(double)> f) : f_(std::move(f)) {}
  bool Value(double& out, double x) override {
    out = f_(x);
    // True means failure here, so a value outside the domain, such as the log of a negative
    // number, is reported as not computable.
    return !std::isfinite(out);
  }

private:
  std::function<double(double)> f_;
};

class DiffFn : public DifferentiableScalarFunction {
public:
  bool Value(double& out, double x) override {
    out = x * x * x - 2 * x - 5;
    return false;
  }
  bool Derivative(double& out, double x, double) override {
    out = 3 * x * x - 2;
    ++derivatives;
    // The opposite convention to Value: true means that the derivative was supplied.
    return true;
  }
  int derivatives = 0;
};

TEST(ScalarRootSolverTest, RootsOfSmoothAndKinkedFunctions) {
  // Some cases defeat a plain Newton iteration: atan from 10 would jump by about 71, to near -61,
  // and on the cube root each step lands twice as far from the root, from 3 to -3 and on.
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double start;
    double root;
  } cases[] = {
      {"cubic", [](double x) { return x * x * x - 2 * x - 5; }, 2, 2.0945514815423265},
      {"cos", [](double x) { return std::cos(x) - x; }, 1, 0.7390851332151607},
      {"far start", [](double x) { return std::atan(x - 3); }, 10, 3},
      {"cube root", [](double x) { return std::cbrt(x - 1); }, 3, 1},
      {"log domain", [](double x) { return std::log(x) - 1; }, 0.5, M_E},
  };
  for (const Case& c : cases) {
    Fn f(c.f);
    ScalarRootSolver solver(f);
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(solver.Solve(c.start));
    EXPECT_NEAR(solver.X(), c.root, 1e-9 * std::max(1.0, std::fabs(c.root)));
  }
}

TEST(ScalarRootSolverTest, AnalyticDerivativeIsUsed) {
  DiffFn f;
  ScalarRootSolver solver(f);
  EXPECT_TRUE(solver.Solve(2));
  EXPECT_NEAR(solver.X(), 2.0945514815423265, 1e-12);
  EXPECT_GT(f.derivatives, 0);
}

TEST(ScalarRootSolverTest, StartFailuresAndStalls) {
  {
    Fn f([](double x) { return x * x + 1; });  // no root, f' = 0 at 0
    ScalarRootSolver solver(f);
    EXPECT_FALSE(solver.Solve(0));
    EXPECT_EQ(solver.Status(), kOptNoProgress);
  }
  {
    Fn f([](double x) { return std::log(x); });
    ScalarRootSolver solver(f);
    // The log of -1 is NaN, so Fn reports failure and Start refuses; a NaN starting point below
    // gets its own status.
    EXPECT_FALSE(solver.Start(-1, 1.5));
    EXPECT_EQ(solver.Status(), kOptStartObjectiveNA);
  }
  {
    Fn f([](double x) { return x - 4; });
    ScalarRootSolver solver(f);
    EXPECT_FALSE(solver.Start(std::nan(""), 1.5));
    EXPECT_EQ(solver.Status(), kOptStartNA);
  }
  {
    // f(x0) = 0: the first step converges.
    Fn f([](double x) { return x - 4; });
    ScalarRootSolver solver(f);
    ASSERT_TRUE(solver.Start(4, 1.5));
    // False means only that the solver has stopped, so Status must be read to tell convergence
    // from failure.
    EXPECT_FALSE(solver.Step());
    EXPECT_EQ(solver.Status(), kOptConverged);
  }
}

}  // namespace
