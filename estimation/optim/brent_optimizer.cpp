/*
 * Runs a search over one variable as a coroutine: Step stores the addresses of the caller's x and
 * f and resumes Body, which yields at the points it wants evaluated. Without a given interval,
 * Body first drives BracketBody, which walks downhill until the values rise, and then shrinks [a_,
 * b_] around the best point. Values read are multiplied by sign_, so both searches work as
 * minimisations.
 */
#include "estimation/optim/brent_optimizer.h"

#include <algorithm>
#include <cmath>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/optim/opt_status.h"

namespace {

constexpr double kEps = 2.220446049250313e-16;
// Sixteen times kEps; as an absolute floor it keeps probes moving when the point is 0.
constexpr double kMinStep = 3.552713678800501e-15;
const double kGolden = (3 - std::sqrt(5.0)) / 2;
const double kE4 = std::pow(kEps, 0.25);
const double kE3 = 2 * std::cbrt(kEps);

double at_least_min_step(double u) {
  if (std::fabs(u) < kMinStep) return u >= 0 ? kMinStep : -kMinStep;
  return u;
}

}  // namespace

BrentOptimizer::BrentOptimizer(int flags, double tolerance, int maxIterations)
    : sign_((flags & 0x1000) ? -1.0 : 1.0), tolerance_(tolerance), maxIterations_(maxIterations),
      a_(na_value()), b_(na_value()) {
  Reset();
}

void BrentOptimizer::Reset() {
  status_ = kOptNoResults;
  counter_ = -1;
  bracketKnown_ = false;
  body_ = Body();
}

// Reset comes first because it clears bracketKnown_. Body puts only a searched bracket in order,
// so a must be the lower end here.
void BrentOptimizer::SetBracket(double a, double b) {
  Reset();
  a_ = a;
  b_ = b;
  bracketKnown_ = true;
}

// Body binds its reference to x at the first resume, so the same x object must be passed until the
// next Reset.
bool BrentOptimizer::Step(double& x, double& f) {
  x_ = &x;
  f_ = &f;
  return body_.Resume();
}

// Three equally spaced probes give a first slope and curvature; the loop then takes Newton-like
// steps until the function rises. The ends may come back in either order.
Resumable BrentOptimizer::BracketBody() {
  double& x = *x_;
  if (!std::isfinite(x)) {
    status_ = kOptStartNA;
    co_return;
  }
  a_ = x;
  double direction = 0, slope = 0;
  status_ = kOptIterating;
  *f_ = na_value();
  co_yield 0;
  if (!std::isfinite(*f_)) {
    status_ = kOptStartObjectiveNA;
    co_return;
  }
  fa_ = Value();
  b_ = a_ + std::max(kMinStep, kE4 * std::fabs(a_));
  x = b_;
  status_ = kOptDerivatives;
  *f_ = na_value();
  co_yield 0;
  fb_ = Value();
  direction = 1;
  // After the swap, going from a_ to b_ is downhill, the direction the later steps follow.
  if (fa_ < fb_) {
    std::swap(a_, b_);
    std::swap(fa_, fb_);
    direction = -1;
  }
  double x3 = 2 * b_ - a_;
  x = x3;
  *f_ = na_value();
  co_yield 0;
  {
    const double f3 = Value();
    if (fa_ == fb_ && fb_ == f3) co_return;
    if (fb_ < f3) {
      x = b_;
      *f_ = sign_ * fb_;
      b_ = x3;
      fb_ = f3;
      co_return;
    }
    const double r = ((f3 - fb_) / (x3 - b_) - (fb_ - fa_) / (b_ - a_)) / (b_ - a_);
    const double s = (f3 - fa_) / (x3 - a_);
    // Dividing by the absolute curvature keeps the step downheld to the descent direction even
    // where the function is concave: slope -2 and curvature -4 give +0.5.
    double u = (!std::isfinite(r) || r == 0) ? std::fabs(b_) * 0.1 * direction : -s / std::fabs(r);
    u = at_least_min_step(u);
    a_ = b_;
    fa_ = fb_;
    slope = s;
    b_ = b_ + u;
  }
  for (;;) {
    // The value at b.
    x = b_;
    status_ = kOptIterating;
    *f_ = na_value();
    co_yield 0;
    fb_ = Value();
    // Written as a negation so that a NaN ends the walk just as a rise does.
    if (!(fb_ <= fa_)) co_return;
    const double xs = b_ + std::max(kMinStep, kE3 * std::fabs(b_)) * direction;
    x = xs;
    status_ = kOptDerivatives;
    *f_ = na_value();
    co_yield 0;
    const double vs = Value();
    if (fb_ < vs) {
      x = b_;
      *f_ = sign_ * fb_;
      b_ = xs;
      fb_ = vs;
      co_return;
    }
    const double s = (vs - fb_) / (xs - b_);
    const double c = (s - slope) / ((b_ + xs) / 2 - a_);
    // The slope s belongs to the midpoint of b_ and xs, hence the half gap before the Newton step.
    // Without positive curvature there is no minimum to aim at, so the last stride is doubled.
    double o = c > 0 ? (xs - b_) / 2 - s / c : 2 * (b_ - a_);
    o = at_least_min_step(o);
    a_ = b_;
    fa_ = fb_;
    slope = s;
    b_ = b_ + o;
  }
}

Resumable BrentOptimizer::Body() {
  double& x = *x_;
  if (!bracketKnown_) {
    {
      Resumable search = BracketBody();
      while (search.Resume()) {
        // Counting below zero keeps Iterations() at 0 during the bracket search.
        --counter_;
        co_yield 0;
      }
    }
    if (status_ == kOptStartNA || status_ == kOptStartObjectiveNA) co_return;
    bracketKnown_ = true;
    if (a_ > b_) {
      std::swap(a_, b_);
      std::swap(fa_, fb_);
    }
  }
  counter_ = 0;
  double u = a_ + kGolden * (b_ - a_);
  double xb = u, v = u, w = u, fx = 0, fv = 0, fw = 0;
  x = u;
  status_ = kOptIterating;
  *f_ = na_value();
  co_yield 0;
  bool first = true;
  for (;;) {
    status_ = kOptIterating;
    CheckBreak();
    // An error other than a user break is cleared and becomes an NA value, which the finite test
    // below turns into a stop.
    if (ErrorCode() != 0) {
      if (ErrorCode() == kErrUserBreak) {
        status_ = kOptUserBreak;
        co_return;
      }
      *f_ = na_value();
      ClearError();
    }
    if (!std::isfinite(*f_)) {
      status_ = kOptStartObjectiveNA;
      co_return;
    }
    const double fu = sign_ * *f_;
    if (first) {
      xb = w = v = u;
      fx = fw = fv = fu;
      first = false;
    } else if (fx >= fu) {
      if (u < xb) b_ = xb;
      else a_ = xb;
      v = w;
      fv = fw;
      w = xb;
      fw = fx;
      xb = u;
      fx = fu;
    } else {
      status_ = kOptBacktracking;
      if (u < xb) a_ = u;
      else b_ = u;
      // w and v hold the runners-up for the parabola; the equality tests let u replace a duplicate
      // left from the start.
      if (fu <= fw || w == xb) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == xb || v == w) {
        v = u;
        fv = fu;
      }
    }
    const double m = (a_ + b_) / 2;
    const double tol1 = std::sqrt(kEps) * std::fabs(xb) + tolerance_ / 3;
    const double tol2 = 2 * tol1;
    // The sum is the distance from xb to the farther end: for [1, 1.4] and xb = 1.1 it is 0.1 +
    // 0.2 = 0.3.
    const bool passed = tol2 >= std::fabs(xb - m) + (b_ - a_) / 2;
    if (passed || counter_ == maxIterations_) {
      x = xb;
      *f_ = fx;
      if (!passed) {
        status_ = kOptIterationLimit;
        co_return;
      }
      // The last point tried was worse than xb, so one more evaluation makes xb the point the
      // caller evaluated last.
      if (status_ == kOptBacktracking) {
        status_ = kOptFinalEval;
        co_yield 0;
      }
      status_ = kOptConverged;
      co_return;
    }
    double e = m > xb ? kGolden * (b_ - xb) : kGolden * (a_ - xb);
    if (std::fabs(xb - w) >= tol1) {
      const double r = (xb - v) * (fx - fw);
      double q = (xb - w) * (fx - fv);
      double p = (xb - v) * r - (xb - w) * q;
      q = 2 * (r - q);
      if (q > 0) p = -p;
      else q = -q;
      // The parabola's step must be shorter than the golden-section one and land more than tol2
      // inside both ends. q = 0 fails the first test, so p / q never divides by zero.
      if (std::fabs(p) < std::fabs(q * e) && p > q * (a_ - xb + tol2) && p < q * (b_ - xb - tol2)) e = p / q;
    }
    if (std::fabs(e) < tol1) e = e > 0 ? tol1 : -tol1;
    u = xb + e;
    x = u;
    *f_ = na_value();
    ++counter_;
    co_yield 0;
  }
}
