#pragma once
// A root of one equation f(x) = 0: a safeguarded Newton iteration under a step bound that keeps
// the best point and any sign-change bracket, continued by Brent's method (inverse quadratic
// interpolation, secant, bisection) once a bracket exists and Newton steps stop being
// trustworthy. Statuses: -100 running, 0 converged, 102 no progress, 1000-1002 start failures.
#include "lang/expr/scalar_function.h"

// A function that can also give its derivative.
class DifferentiableScalarFunction : public ScalarFunction {
public:
  // f'(x) given f(x); false when it cannot.
  virtual bool Derivative(double& out, double x, double fx) = 0;
};

class ScalarRootSolver {
public:
  explicit ScalarRootSolver(ScalarFunction& function);

  void SetTolerances(double xTolerance, double functionTolerance, int iterationLimit) {
    xTolerance_ = xTolerance;
    functionTolerance_ = functionTolerance;
    iterationLimit_ = iterationLimit;
  }
  bool Start(double x0, double boundFactor);
  bool Step();
  bool Solve(double x0);

  double X() const { return x_; }
  double F() const { return fx_; }
  int Status() const { return status_; }
  int Iterations() const { return iterations_; }
  int FunctionEvaluations() const { return functionEvaluations_; }
  bool InNewtonPhase() const { return newtonPhase_; }

private:
  // f at x; false when it fails or is not finite.
  bool Eval(double x, double& fx);
  // f' at x: analytic or by a difference; NA when it cannot be had.
  double Slope(double x, double fx, bool atStart);
  bool NewtonStep();
  void BrentStep();
  void EndNewtonPhase();

  ScalarFunction& function_;
  DifferentiableScalarFunction* analytic_ = nullptr;
  double xTolerance_ = 1e-12;
  double functionTolerance_ = 0;
  int iterationLimit_ = 100;
  int status_ = -100;
  int iterations_ = 0;
  int functionEvaluations_ = 0;
  int derivativeEvaluations_ = 0;
  bool newtonPhase_ = true;
  int slowSteps_ = 0;
  bool bracketed_ = false;
  double a_ = 0, c_ = 0, fa_ = 0, fc_ = 0;
  double x_ = 0, fx_ = 0, dfx_ = 0;
  double bound_ = 0;
  double ratio_ = 1;
  double d_ = 0, e_ = 0;
};
