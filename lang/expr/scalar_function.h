#pragma once
// ScalarFunction: a function of one real variable, the interface that the program's scalar root
// solvers accept; ScalarNewtonSolver finds a root from a start value.
class ScalarFunction {
public:
  virtual ~ScalarFunction() = default;
  // Writes f(x) into out; true when f cannot be evaluated at x or its value is NA.
  virtual bool Value(double& out, double x) = 0;
  // The relative precision of the values.
  virtual double RelativePrecision() const { return 2.220446049250313e-16; }
};

// Newton's method with a difference-quotient slope. A step that lands where the function
// cannot be evaluated is halved until it lands where it can.
class ScalarNewtonSolver {
public:
  ScalarNewtonSolver(double tolerance, int maxIterations) : tolerance_(tolerance), maxIterations_(maxIterations) {}
  // Searches from start; stepFactor scales the first trial step. True when it converged, the
  // root then in Root().
  bool Solve(ScalarFunction& f, double start, double stepFactor);
  double Root() const { return root_; }

private:
  double tolerance_;
  int maxIterations_;
  double root_ = 0;
};
