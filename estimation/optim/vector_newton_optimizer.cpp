/*
 * Folds a vector of values, one per observation, into the single objective, gradient and Hessian
 * that NewtonOptimizer::Loop works on. Each turn after the first forms the model from the values
 * the caller has just filled in, then lets the base choose the next x. In Jacobian mode
 * JacobianStep may ask for further evaluations first, and the model is formed only once it returns
 * false.
 */
#include "estimation/optim/vector_newton_optimizer.h"

#include <algorithm>
#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"

VectorNewtonOptimizer::VectorNewtonOptimizer(int kind, int observations, int n, int flags, int maxIterations,
                                             double tolerance, double precision, double stepFactor, double derivScale)
    : NewtonOptimizer(n, flags, maxIterations, tolerance, precision, stepFactor),
      kind_(kind),
      observations_(observations),
      jacobianMode_((flags & kOptFlagSuppliedHessian) != 0) {
  g_.assign(static_cast<size_t>(n), na_value());
  H_.assign(static_cast<size_t>(n) * n, na_value());
  if (jacobianMode_) {
    RestoreDerivativeFlags(flags);
    InitJacobian(observations, n, Order(), (flags & kOptFlagNumericOnly) ? 0 : static_cast<int>(MaxAnalyticOrder()),
                 OptAccuracyFromFlags(flags), StopOnNA(), precision, derivScale);
  } else {
    SetDerivScale(derivScale);
  }
}

void VectorNewtonOptimizer::FormSimple(const Vec& values, const std::vector<const double*>* columns) {
  const size_t rows = static_cast<size_t>(observations_);
  const size_t n = static_cast<size_t>(n_);
  double f = 0;
  for (size_t t = 0; t < rows; ++t) f += kind_ == kVectorSumOfSquares ? values[t] * values[t] : values[t];
  f_ = f;
  if (!columns || RequestedOrder() < 1) return;
  const double s = DerivScale();
  for (size_t j = 0; j < n && j < columns->size(); ++j) {
    const double* col = (*columns)[j];
    if (!col) continue;
    double sum = 0;
    for (size_t t = 0; t < rows; ++t) sum += kind_ == kVectorSumOfSquares ? 2 * col[t] * values[t] : col[t];
    // A zero scale gives exactly 0 even if the sum is infinite or NaN, where the product would be
    // NaN.
    g_[j] = s == 0 ? 0.0 : sum * s;
  }
}

void VectorNewtonOptimizer::FormFromJacobian(const Vec& values) {
  const size_t rows = static_cast<size_t>(observations_);
  const size_t n = static_cast<size_t>(n_);
  const Vec& J = Jacobian();  // analytic columns already carry the derivative scale
  double f = 0;
  for (size_t t = 0; t < rows; ++t) f += kind_ == kVectorSumOfSquares ? values[t] * values[t] : values[t];
  f_ = f;
  if (Order() <= 0) return;
  std::fill(g_.begin(), g_.end(), 0.0);
  std::fill(H_.begin(), H_.end(), 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double* ci = J.data() + i * rows;
    double gi = 0;
    for (size_t t = 0; t < rows; ++t) gi += kind_ == kVectorSumOfSquares ? ci[t] * values[t] : ci[t];
    // For squares the gradient is 2 J'v and the Hessian 2 J'J, without the second derivatives of
    // the values; for a plain sum the Hessian is -J'J. A single column (1, 2) with values (3, 0)
    // gives gradient 6 and Hessian 10 for squares, 3 and -5 for the sum.
    g_[i] = kind_ == kVectorSumOfSquares ? 2 * gi : gi;
    for (size_t j = 0; j <= i; ++j) {
      const double* cj = J.data() + j * rows;
      double h = 0;
      for (size_t t = 0; t < rows; ++t) h += ci[t] * cj[t];
      h = kind_ == kVectorSumOfSquares ? 2 * h : -h;
      H_[i * n + j] = H_[j * n + i] = h;
    }
  }
}

bool VectorNewtonOptimizer::Loop(Vec& x, Vec& values, const std::vector<const double*>* columns) {
  if (ErrorCode() != 0) return false;
  if (started_) {
    if (jacobianMode_) {
      if (JacobianStep(x, values, columns)) {
        // The base optimiser must not advance yet, as the Jacobian at the current point is still
        // incomplete.
        SetStatus(kOptDerivatives);
        return true;
      }
      FormFromJacobian(values);
    } else {
      FormSimple(values, columns);
    }
  }
  started_ = true;
  const bool more = NewtonOptimizer::Loop(x, f_, &g_, &H_);
  // Refilled with NA so that an entry the caller fails to set shows up as missing and not as the
  // value of the previous point.
  if (more) std::fill(values.begin(), values.end(), na_value());
  return more;
}
