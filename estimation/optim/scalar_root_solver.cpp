/*
 * Solves f(x) = 0 in two phases that share the current point x_ and the points a_ and c_. Start
 * must come first; it evaluates f and its slope and sets the step bound. Step then runs Newton
 * steps, which shrink or widen the bound by comparing the achieved drop in f squared with the
 * predicted one. Once a sign change is bracketed and Newton no longer does well, EndNewtonPhase
 * hands the bracket to BrentStep, and the solver stays in that phase until the next Start.
 */
#include "estimation/optim/scalar_root_solver.h"

#include <algorithm>
#include <cmath>

#include "core/matrix/na.h"
#include "estimation/optim/opt_status.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
// About 1.19e-7, used as a step relative to x.
const double kDerivStep = 8 * std::sqrt(kEps);

// Zero and NaN have no sign here, so both helpers return false for them and neither is the
// negation of the other.
bool same_sign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }
bool opposite_sign(double a, double b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

}  // namespace

ScalarRootSolver::ScalarRootSolver(ScalarFunction& function)
    : function_(function), analytic_(dynamic_cast<DifferentiableScalarFunction*>(&function)) {}

bool ScalarRootSolver::Eval(double x, double& fx) {
  ++functionEvaluations_;
  if (!std::isfinite(x)) return false;
  double v = 0;
  // Value returns true on failure, the opposite of Derivative. On failure fx keeps its old
  // content.
  if (function_.Value(v, x) || !std::isfinite(v)) return false;
  fx = v;
  return true;
}

double ScalarRootSolver::Slope(double x, double fx, bool atStart) {
  ++derivativeEvaluations_;
  if (analytic_) {
    double d = 0;
    if (!analytic_->Derivative(d, x, fx) || !std::isfinite(d)) return na_value();
    return d;
  }
  // Tries one side of x and, if f cannot be evaluated there, the other. The sign of h flips with
  // it, so the quotient stays correct.
  auto difference = [&](double h) {
    double f1 = 0;
    if (!Eval(x + h, f1)) {
      h = -h;
      if (!Eval(x + h, f1)) return na_value();
    }
    return (f1 - fx) / h;
  };
  double h = kDerivStep * x;
  // At x = 0 the relative step vanishes, so the absolute one takes its place.
  if (h == 0) h = kDerivStep;
  double d = difference(h);
  if (atStart && d == 0) {
    // A zero difference at the start would stop Newton at once, so a second step is tried. It is
    // always positive: at x = -2 the first step is about -2.4e-7 and this one +2.4e-7, on the
    // other side.
    const double second = difference((std::fabs(x) + kDerivStep) * kDerivStep);
    if (std::isfinite(second)) d = second;
  }
  return d;
}

bool ScalarRootSolver::Start(double x0, double boundFactor) {
  x_ = x0;
  status_ = kOptRunning;
  iterations_ = functionEvaluations_ = derivativeEvaluations_ = 0;
  if (!std::isfinite(x0)) {
    status_ = kOptStartNA;
    return false;
  }
  if (!Eval(x_, fx_)) {
    status_ = kOptStartObjectiveNA;
    return false;
  }
  dfx_ = Slope(x_, fx_, true);
  if (!analytic_ && std::isfinite(dfx_) && x_ != 0 && std::fabs(fx_) * xTolerance_ > std::fabs(x_ * dfx_) &&
      std::fabs(x_) < xTolerance_)
    x_ = 0;
  if (!std::isfinite(dfx_)) {
    status_ = kOptStartGradientNA;
    return false;
  }
  newtonPhase_ = true;
  slowSteps_ = 0;
  bracketed_ = false;
  // Without a bracket a_ and c_ are the same point, the best one so far.
  a_ = c_ = x_;
  fa_ = fc_ = fx_;
  // With a factor of 1.5, a start at 4 allows a first step of 6 and a start at 0 one of 1.5.
  bound_ = x_ == 0 ? boundFactor : boundFactor * std::fabs(x_);
  ratio_ = 1;
  return true;
}

void ScalarRootSolver::EndNewtonPhase() {
  newtonPhase_ = false;
  // Brent starts from the end c_. As fx_ then has the sign of fc_, the first BrentStep moves c_ to
  // a_ and so sets d_ and e_ before they are read.
  x_ = c_;
  fx_ = fc_;
}

// One accepted Newton step; false when the phase ended or the status changed.
bool ScalarRootSolver::NewtonStep() {
  // A rejected trial without a bracket comes round again from the same x_ with a smaller bound, so
  // one call may evaluate f several times.
  for (;;) {
    if (std::fabs(fx_) <= functionTolerance_) {
      status_ = kOptConverged;
      return false;
    }
    // The slope is so flat that the Newton step would be longer than |x| / xTolerance_. Only a
    // bracket offers another way on.
    if (dfx_ == 0 || (x_ != 0 && std::fabs(fx_) * xTolerance_ > std::fabs(dfx_ * x_))) {
      if (bracketed_) EndNewtonPhase();
      else status_ = kOptNoProgress;
      return false;
    }
    double step, lambda;
    if (!bracketed_) {
      if (std::fabs(dfx_) * bound_ > std::fabs(fx_)) {
        step = -fx_ / dfx_;
        lambda = 1;
      } else {
        step = (fx_ / dfx_ > 0 ? -bound_ : bound_);
        // Lambda is the fraction of the full Newton step taken. With f = 10, slope 2 and bound 3,
        // the step of -5 is cut to -3 and lambda is 0.6; the linear model then predicts f = 4, a
        // drop in f squared of 1 - 0.16 = 0.84, which is (2 - 0.6) * 0.6.
        lambda = std::fabs(dfx_) * bound_ / std::fabs(fx_);
      }
    } else {
      int exponent = 0;
      std::frexp(x_, &exponent);
      // The bracket spans zero and x is below 2^-161 in size, so zero itself is tried.
      if (a_ < 0 && 0 < c_ && exponent < -160) {
        step = -x_;
        lambda = 1;
      } else {
        // Tests that x - f / slope lies between a_ and c_ without dividing, which needs a_ to be
        // the left end.
        const bool inside = dfx_ >= 0 ? ((x_ - c_) * dfx_ <= fx_ && fx_ <= (x_ - a_) * dfx_)
                                      : ((x_ - a_) * dfx_ <= fx_ && fx_ <= (x_ - c_) * dfx_);
        if (ratio_ > 1e-4 && inside) {
          step = -fx_ / dfx_;
          lambda = 1;
        } else {
          EndNewtonPhase();
          return false;
        }
      }
    }
    if (std::fabs(x_) * std::max(xTolerance_, kEps) >= std::fabs(step)) {
      status_ = kOptConverged;
      return false;
    }
    const double xn = x_ + step;
    const double predicted = (2 - lambda) * lambda;
    double fn = 0;
    const bool failed = !Eval(xn, fn);
    // The relative drop in f squared: halving f gives 0.75. A failed trial, or one at least ten
    // times larger, counts as -1. The tolerance test above has already dealt with fx_ = 0.
    const double actual = !failed && std::fabs(fn) < 10 * std::fabs(fx_) ? 1 - (fn / fx_) * (fn / fx_) : -1;
    ratio_ = predicted > 0 ? actual / predicted : 0;
    bool accepted = !failed && ratio_ >= 1e-4;
    if (accepted) {
      // The bound shrinks on poor agreement and at least doubles the step on good agreement: after
      // a step of 3 it becomes 6 or more, or 30 or more when the ratio is within 1e-4 of 1.
      // Between 0.1 and 0.5 it stays.
      if (ratio_ < 0.1) bound_ = 0.5 * std::min(bound_, std::fabs(step));
      else if (ratio_ >= 0.5)
        bound_ = std::fabs(ratio_ - 1) < 1e-4 ? std::max(bound_, 10 * std::fabs(step)) : std::max(bound_, 2 * std::fabs(step));
    } else {
      bound_ = 0.5 * std::min(bound_, std::fabs(step));
    }
    bool endPhase = false;
    if (!failed) {
      // The bracket is updated even by a trial that the ratio test rejects, because its sign is
      // still valid knowledge about the root.
      if (!bracketed_ && opposite_sign(fn, fa_)) {
        bracketed_ = true;
        if (xn < a_) {
          a_ = xn;
          fa_ = fn;
        } else {
          c_ = xn;
          fc_ = fn;
        }
        if (ratio_ < 0.95 || ratio_ > 1.05) endPhase = true;
      } else if (!bracketed_) {
        if (std::fabs(fn) < std::fabs(fa_)) {
          a_ = c_ = xn;
          fa_ = fc_ = fn;
        }
      } else if (same_sign(fn, fa_)) {
        a_ = xn;
        fa_ = fn;
      } else {
        c_ = xn;
        fc_ = fn;
      }
    }
    double dn = 0;
    // The slope is taken only at an accepted point, as a numeric one costs further evaluations of
    // f.
    if (accepted) {
      dn = Slope(xn, fn, false);
      if (!std::isfinite(dn)) {
        accepted = false;
        bound_ = 0.5 * std::min(bound_, std::fabs(step));
      }
    }
    slowSteps_ = failed || actual < 0.001 ? slowSteps_ + 1 : 0;
    if (bracketed_ && slowSteps_ == 10) endPhase = true;
    // The same stall ends the run without a bracket but only ends the Newton phase with one.
    if (actual == 0 || std::fabs(x_) * std::max(xTolerance_, kEps) >= bound_ || slowSteps_ == 20) {
      if (bracketed_) endPhase = true;
      else {
        status_ = kOptNoProgress;
        return false;
      }
    }
    if (accepted) {
      x_ = xn;
      fx_ = fn;
      dfx_ = dn;
      if (endPhase) EndNewtonPhase();
      return !endPhase;
    }
    if (endPhase || bracketed_) {
      EndNewtonPhase();
      return false;
    }
    if (status_ != kOptRunning) return false;
  }
}

void ScalarRootSolver::BrentStep() {
  // The last evaluation failed. Going back to c_ keeps a sign change, since a_ holds the previous
  // point and becomes the other end just below.
  if (!std::isfinite(fx_)) {
    x_ = c_;
    fx_ = fc_;
  }
  if (same_sign(fx_, fc_)) {
    c_ = a_;
    fc_ = fa_;
    d_ = e_ = x_ - a_;
  }
  // Keeps the end with the smaller |f| in x_, the point that is reported and stepped from.
  if (std::fabs(fx_) > std::fabs(fc_)) {
    a_ = x_;
    x_ = c_;
    c_ = a_;
    fa_ = fx_;
    fx_ = fc_;
    fc_ = fa_;
  }
  const double tol = 2 * kEps * std::fabs(x_) + 0.5 * xTolerance_;
  const double m = (c_ - x_) / 2;
  if (std::fabs(fx_) <= functionTolerance_ || std::fabs(m) <= tol) {
    status_ = kOptConverged;
    return;
  }
  bool bisect = true;
  if (std::fabs(e_) >= tol && std::fabs(fa_) > std::fabs(fx_)) {
    const double s = fx_ / fa_;
    double p, q;
    // With only two distinct points the step is a secant step, with three an inverse quadratic
    // one.
    if (a_ == c_) {
      p = 2 * m * s;
      q = 1 - s;
    } else {
      const double qq = fa_ / fc_, r = fx_ / fc_;
      p = s * (2 * m * qq * (qq - r) - (x_ - a_) * (r - 1));
      q = (qq - 1) * (r - 1) * (s - 1);
    }
    if (p > 0) q = -q;
    else p = -p;
    // The interpolated step is taken only if it stays within three quarters of the way to c_ and
    // is less than half the step before last; otherwise the interval is halved.
    if (2 * p < 3 * m * q - std::fabs(tol * q) && 2 * p < std::fabs(e_ * q)) {
      e_ = d_;
      d_ = p / q;
      bisect = false;
    }
  }
  if (bisect) d_ = e_ = m;
  a_ = x_;
  fa_ = fx_;
  // Moves by at least tol towards c_, since a shorter step could leave x unchanged in rounding.
  x_ += std::fabs(d_) > tol ? d_ : (m > 0 ? tol : -tol);
  double fn = 0;
  const bool ok = Eval(x_, fn);
  fx_ = ok ? fn : na_value();
  const double actual = ok && std::fabs(fx_) < 10 * std::fabs(fa_) ? 1 - (fx_ / fa_) * (fx_ / fa_) : -1;
  if (actual < 0.001) {
    if (++slowSteps_ >= 20) status_ = kOptNoProgress;
  } else {
    slowSteps_ = 0;
  }
}

bool ScalarRootSolver::Step() {
  if (status_ != kOptRunning) return false;
  if (newtonPhase_) {
    NewtonStep();
    // When the Newton phase has just ended, control falls through to BrentStep within the same
    // iteration.
    if (newtonPhase_ || status_ != kOptRunning) {
      ++iterations_;
      return status_ == kOptRunning;
    }
  }
  BrentStep();
  ++iterations_;
  return status_ == kOptRunning;
}

bool ScalarRootSolver::Solve(double x0) {
  if (Start(x0, 1.5))
    while (Step() && iterations_ < iterationLimit_) {
    }
  return OptConverged(status_);
}
