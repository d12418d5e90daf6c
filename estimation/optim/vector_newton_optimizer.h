#pragma once
// The Newton optimiser for objectives made of one value per observation: kind 1 the sum of the
// values (log-likelihood contributions), kind 2 the sum of their squares (residuals). The caller
// evaluates the whole vector; with flag 0x40000 the Hessian is the outer product (kind 1) or
// Gauss-Newton (kind 2) matrix of the Jacobian, whose columns the caller does not supply are
// computed numerically.
#include <vector>

#include "estimation/optim/newton_optimizer.h"

inline constexpr int kVectorSum = 1;
inline constexpr int kVectorSumOfSquares = 2;

class VectorNewtonOptimizer : public NewtonOptimizer {
public:
  VectorNewtonOptimizer(int kind, int observations, int n, int flags, int maxIterations, double tolerance,
                        double precision = kMachinePrecision, double stepFactor = 0.25, double derivScale = 1.0);

  // One turn: true = fill `values` at x and call again. columns[j] (may be null, or hold null
  // entries) is the analytic derivative column of the values by parameter j at x, of
  // `observations` elements; it is read on the turn after the values at x arrive.
  bool Loop(Vec& x, Vec& values, const std::vector<const double*>* columns);

  // The model at the last point: objective, gradient and Hessian (n x n) with the caller's sign.
  double Objective() const { return f_; }
  const Vec& ModelGradient() const { return g_; }
  const Vec& ModelHessian() const { return H_; }

private:
  void FormSimple(const Vec& values, const std::vector<const double*>* columns);
  void FormFromJacobian(const Vec& values);

  int kind_;
  int observations_;
  bool jacobianMode_;
  bool started_ = false;
  double f_ = 0;
  Vec g_;
  Vec H_;
};
