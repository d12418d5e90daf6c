#pragma once
// Drivers between the reverse-communication optimisers and an estimator's callbacks: they
// evaluate what the engine asks for, turn failed or absurd objective values into NA, show the
// iteration trace, and turn the outcome into a message and the estimator's status.
#include <functional>
#include <string>
#include <vector>

#include "estimation/optim/dense_ops.h"
#include "estimation/optim/opt_status.h"

namespace optim {

// The callbacks read the coefficients from x.
struct ScalarCallbacks {
  std::function<double(const Vec& x)> objective;               // value to maximise or minimise
  std::function<void(const Vec& x, Vec& g)> gradient;          // optional; NA entries are numeric
  std::function<void(const Vec& x, Vec& H)> hessian;           // optional, n x n
};

struct VectorCallbacks {
  std::function<void(const Vec& x, Vec& values)> contributions;                 // one per observation
  std::function<void(const Vec& x, std::vector<const double*>& columns)> scores;  // optional
};

struct DriverOptions {
  int flags = 0;           // optimiser flags (method, step rule, maximise/minimise, derivatives)
  int maxIterations = 500;
  double tolerance = 1e-8;
  std::string name = "objective";
  bool trace = false;      // iteration lines on the status line
};

struct DriverOutcome {
  int status = kOptNoResults;   // the optimiser's own status
  int iterations = 0;
  int estimationStatus = 1;     // 0 converged, 1 failed, 2 singular Hessian, 3 failure to improve,
                                // 4 not converged
  std::string message;
  double objective = 0;
  Vec gradient;
  Vec hessian;
};

// The value an objective callback returned, with the values that mean failure (1e100, -1e100,
// -1e300, -DBL_MAX) and a pending error other than a user break made NA.
double CleanObjective(double value);

// Newton-type optimisation of a scalar objective (BFGS, Newton-Raphson) from x; returns 0 when
// the outcome text was accepted (the estimation may go on), 3 otherwise with the error pending.
int RunLikelihoodOptimizer(Vec& x, const ScalarCallbacks& callbacks, const DriverOptions& options,
                           DriverOutcome& outcome);
// Outer-product (kind 1) or Gauss-Newton (kind 2) optimisation of a vector of contributions.
int RunOpgOptimizer(Vec& x, int observations, int kind, const VectorCallbacks& callbacks,
                    const DriverOptions& options, DriverOutcome& outcome);

// Numeric derivatives at x: the gradient (analytic entries where the callback gives them), the
// Hessian (order 2, from gradients when there is a gradient callback), and the outer product of
// the per-observation scores.
bool NumericGradient(const Vec& x, const ScalarCallbacks& callbacks, bool numericOnly, Vec& gradient);
bool NumericHessian(const Vec& x, const ScalarCallbacks& callbacks, Vec& hessian);
bool NumericOpgCovariance(const Vec& x, int observations, const VectorCallbacks& callbacks, Vec& opg);

}  // namespace optim
