/*
 * Runs a trust-region optimiser as a coroutine that suspends whenever it needs the caller to
 * evaluate a point. Configure settles the flags and calls Reset, which clears the run's state and
 * creates the body; each Loop call then stores the caller's pointers and resumes that body until
 * it ends. Internally everything is minimised: Incoming applies the sign to fresh values, and the
 * best point, gradient and curvature stay in that sign until the results are handed back. An
 * accepted point refreshes the scales and the model, and the next step is solved in scaled
 * coordinates. Both bodies close through FinalPhase when they converge.
 */
#include "estimation/optim/newton_optimizer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/matrix/na.h"

namespace {

using optim::Vec;
constexpr double kEps = DerivativeStepper::kMachinePrecision;

bool is_finite(double v) { return std::isfinite(v); }

}  // namespace

// The analytic-only bit is tested first, so it wins when the accurate bit is set as well.
double OptAccuracyFromFlags(int flags) {
  if (flags & kOptFlagAnalyticOnly) return 0;
  if (flags & kOptFlagAccurate) return kEps;
  return 1;
}

NewtonOptimizer::NewtonOptimizer(int n, int flags, int maxIterations, double tolerance, double precision,
                                 double stepFactor) {
  n_ = n;
  Configure(flags, maxIterations, tolerance, precision, stepFactor);
}

bool NewtonOptimizer::Configure(int flags, int maxIterations, double tolerance, double precision, double stepFactor) {
  int f = flags;
  // Each group of options gets a default only when none of its bits is set. Flags of 0 become
  // 0x2000 | 0x20000 | 0x1 | 0x200 = 0x22201.
  if (!(f & (kOptFlagMaximise | kOptFlagMinimise))) f |= kOptFlagMinimise;
  if (!(f & (kOptFlagNewton | kOptFlagBFGS | kOptFlagSuppliedHessian | kOptFlagCoordinate))) f |= kOptFlagBFGS;
  // The coordinate bit alone suppresses the BFGS default above, so a missing Newton bit is still
  // visible here. The refusal leaves the earlier flags and tolerances as they were.
  if (f & kOptFlagCoordinate) {
    if (!(f & kOptFlagNewton)) {
      status_ = kOptNoResults;
      body_.Destroy();
      return false;
    }
    f &= ~(kOptFlagMarquardt | kOptFlagDogleg);
    f |= kOptFlagLineSearch;
  }
  if (!(f & (kOptFlagMarquardt | kOptFlagDogleg | kOptFlagLineSearch))) f |= kOptFlagMarquardt;
  if (!(f & (kOptFlagNoScaling | kOptFlagScaling))) f |= kOptFlagScaling;
  // A supplied Hessian overrides a numeric-only request, which makes the accuracy 0 when Reset
  // asks for it. Coordinate mode keeps the caller's choice, because CoordBody decides for itself
  // whether the derivatives are supplied.
  if ((f & kOptFlagSuppliedHessian) && !(f & kOptFlagCoordinate)) {
    f &= ~kOptFlagNumericOnly;
    f |= kOptFlagAnalyticOnly;
  }
  flags_ = f;
  // The maximise bit wins if both directions are set.
  sign_ = (f & kOptFlagMaximise) ? -1.0 : 1.0;
  maxIterations_ = maxIterations;
  tolerance_ = tolerance;
  stepFactor_ = stepFactor;
  configuredPrecision_ = precision;
  threshold1_ = (f & kOptFlagTightThresholds) ? 0.35 : 0.25;
  threshold2_ = (f & kOptFlagTightThresholds) ? 0.35 : 0.75;
  methodOrder_ = (f & kOptFlagBFGS) ? 1.5 : (f & kOptFlagSuppliedHessian) ? 1.75 : 2.0;
  // Init has to precede Reset, which reads Precision() and then sets the order and accuracy for
  // the run.
  Init(n_, methodOrder_, (f & kOptFlagNumericOnly) ? 0 : 2, 1, true, precision);
  Reset();
  return true;
}

void NewtonOptimizer::Reset() {
  const size_t n = static_cast<size_t>(n_);
  // The largest double lets any finite first value pass the test against the best value, so
  // derivatives are taken at the start.
  bestF_ = DBL_MAX;
  status_ = kOptIterating;
  finalStatus_ = kOptNoResults;
  iterations_ = -1;
  backtracks_ = 0;
  retry_ = false;
  previousStatus_ = kOptNoResults;
  previousIterations_ = -1;
  previousObjective_ = na_value();
  radius_ = mu_ = 0;
  stepLength_ = 1;
  slope_ = 0;
  predicted_ = Precision();
  actual_ = na_value();
  bestX_.assign(n, 0.0);
  bestG_.assign(n, 0.0);
  bestD_.assign(n, 0.0);
  bestH_.assign(n * n, 0.0);
  // Scales start at 0 so that UpdateScaling can raise them to the first curvature; with scaling
  // off they stay at 1.
  scale_.assign(n, (flags_ & kOptFlagScaling) ? 0.0 : 1.0);
  SetOrder(methodOrder_);
  SetAccuracy(OptAccuracyFromFlags(flags_), StopOnNA(), na_value());
  coordRadius_.assign(n, 0.0);
  coordMu_.assign(n, 0.0);
  coordLength_.assign(n, 1.0);
  coordSlope_.assign(n, 0.0);
  coordPredicted_.assign(n, Precision());
  coordVisited_.assign(n, 0);
  coordFullStep_.assign(n, 0);
  coordinate_ = 0;
  convergedRun_ = 0;
  // Replacing the body abandons a run in progress. The choice depends on flags_, which Configure
  // has set by now.
  body_ = IsCoordinate() ? CoordBody() : Body();
}

void NewtonOptimizer::RestoreDerivativeFlags(int flags) {
  const int bits = kOptFlagAnalyticOnly | kOptFlagNumericOnly;
  flags_ = (flags_ & ~bits) | (flags & bits);
  SetAccuracy(OptAccuracyFromFlags(flags_), StopOnNA(), na_value());
}

// The pointers are taken anew on each call because the body reads and writes the caller's objects
// through them. The previous status, iteration count and objective are recorded before the body
// can change them, with the objective still in the caller's sign.
bool NewtonOptimizer::Loop(Vec& x, double& f, Vec* g, Vec* H) {
  if (ErrorCode() != 0) return false;
  x_ = &x;
  f_ = &f;
  g_ = g;
  H_ = H;
  previousStatus_ = status_;
  previousIterations_ = iterations_;
  previousObjective_ = f;
  CheckBreak();
  if (ErrorCode() != 0) {
    if (ErrorCode() == kErrUserBreak) {
      status_ = kOptUserBreak;
      return false;
    }
    // An error other than a user break is cleared and turned into an NA objective. The body then
    // treats the point as failed: it backtracks, or ends with a start status if this was the first
    // point.
    f = na_value();
    ClearError();
  }
  return body_.Resume();
}

// Converts the caller's values in place to the minimised sign. It must run exactly once after each
// evaluation the body uses, since a second call would undo the first. Derivatives are touched only
// when they were requested from the caller, and NA gradient entries are left as they are.
void NewtonOptimizer::Incoming() {
  *f_ *= sign_;
  if ((Mode() == 1 || RequestedOrder() >= 1) && g_)
    for (double& v : *g_)
      if (!is_na_exact(v)) v *= sign_;
  if ((Mode() == 1 || RequestedOrder() >= 2) && H_)
    for (double& v : *H_) v *= sign_;
}

void NewtonOptimizer::Unscale(double& f, Vec* g, Vec* H) const {
  f /= sign_;
  if (g)
    for (double& v : *g)
      if (!is_na_exact(v)) v /= sign_;
  if (H)
    for (double& v : *H) v /= sign_;
}

// In BFGS mode the stored matrix is seeded once and then updated from the change between two
// accepted points. Otherwise the new Hessian replaces it, provided it has n * n entries.
void NewtonOptimizer::AcceptHessian(const Vec& x, const Vec& G, const Vec& K) {
  const size_t n = static_cast<size_t>(n_);
  if (!IsBFGS()) {
    if (K.size() == n * n) bestH_ = K;
    return;
  }
  if (iterations_ == 0) {
    // The first approximation is diagonal, from the second-derivative estimates.
    std::fill(bestH_.begin(), bestH_.end(), 0.0);
    const Vec& d = Diagonal();
    for (size_t i = 0; i < n; ++i) {
      const double di = i < d.size() ? d[i] : na_value();
      // The seed diagonal is always positive: an unusable estimate gives 1, zero gives 1e-4
      // squared = 1e-8, and -4 gives 4.
      double l = is_na_exact(di) || !is_finite(di) ? 1.0 : di == 0 ? 1e-4 : std::sqrt(std::fabs(di));
      bestH_[i * n + i] = l * l;
    }
    return;
  }
  // A retry re-estimates derivatives at the best point itself, so there is no displacement to
  // learn from.
  if (retry_) return;
  Vec s(n), y(n);
  for (size_t i = 0; i < n; ++i) {
    s[i] = x[i] - bestX_[i];
    y[i] = G[i] - bestG_[i];
  }
  const double a = optim::Norm(s), b = optim::Norm(y), c = optim::Dot(s, y);
  // The update is skipped unless the step and the gradient change agree clearly, with c at least
  // 2^-26 of a * b. A positive c and a positive sBs keep the matrix positive definite.
  if (a == 0 || b == 0 || c < std::sqrt(kEps) * a * b) return;
  Vec Bs;
  optim::MatVec(bestH_, n_, s, Bs);
  const double sBs = optim::Dot(s, Bs);
  if (!(sBs > 0)) return;
  // With n = 1, a stored value of 1, s = 0.5 and y = 1.5, this gives 1 + 2.25 / 0.75 - 0.25 / 0.25
  // = 3, which is y / s.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) bestH_[i * n + j] += y[i] * y[j] / c - Bs[i] * Bs[j] / sBs;
}

// A scale never shrinks during a run: diagonals of 4, 1 and 9 at successive points give scales 2,
// 2 and 3. A scale still at 0 becomes 1, so later divisions by it are defined.
void NewtonOptimizer::UpdateScaling() {
  const size_t n = static_cast<size_t>(n_);
  if (flags_ & kOptFlagScaling) {
    for (size_t i = 0; i < n; ++i) {
      const double s = std::sqrt(std::fabs(bestH_[i * n + i]));
      if (is_finite(s) && s > scale_[i]) scale_[i] = s;
      if (scale_[i] == 0) scale_[i] = 1;
    }
  }
  Vec dx(n);
  for (size_t i = 0; i < n; ++i) dx[i] = scale_[i] * bestX_[i];
  scaledSize_ = optim::Norm(dx);
}

// Expects the current values in the minimised sign, so Unscale comes first. The closing evaluation
// has order 0 and does not pass through Incoming, which leaves the caller's sign in place.
Resumable NewtonOptimizer::StopAtIterationLimit() {
  Unscale(*f_, g_, H_);
  if (status_ == kOptDerivatives) {
    Init(n_, 0, 0, 0, StopOnNA(), 0);
    finalStatus_ = kOptIterationLimit;
    status_ = kOptFinalEval;
    co_yield 0;
  }
  status_ = kOptIterationLimit;
}

// Must follow UpdateScaling, whose scales it divides by. With a diagonal of 4 and a scale of 2,
// the scaled diagonal is 1; a step from this model is divided by the scale again to move x.
void NewtonOptimizer::BuildScaledModel() {
  const size_t n = static_cast<size_t>(n_);
  Vec Hs(n * n), gs(n);
  for (size_t i = 0; i < n; ++i) {
    gs[i] = bestG_[i] / scale_[i];
    for (size_t j = 0; j < n; ++j) Hs[i * n + j] = bestH_[i * n + j] / (scale_[i] * scale_[j]);
  }
  helper_.SetModel(Hs, gs, n_);
}

// Takes the largest gradient entry relative to curvature and objective size. For g = 0.001,
// curvature 4 and f = -100, the ratio is 0.001 * 0.1 / 2 = 5e-5, below the limit of 5e-4.
// Curvature that is not positive counts as a failed gradient test, and that test is reported ahead
// of singularity.
int NewtonOptimizer::FinalTests() {
  const size_t n = static_cast<size_t>(n_);
  const double w = std::fabs(bestF_) > 1e-12 ? 1 / std::sqrt(std::fabs(bestF_)) : 1;
  double V = 0;
  for (size_t i = 0; i < n; ++i) {
    const double c = Order() > 1.5 ? bestH_[i * n + i] : bestD_[i];
    double v;
    if (c > 0) v = bestG_[i] != 0 ? std::fabs(bestG_[i]) * w / std::sqrt(c) : 1e-8 / std::sqrt(c);
    else v = DBL_MAX;
    if (!(v <= V)) V = v;
  }
  // Conditioning is checked only when a full Hessian was estimated; at lower orders the value 1
  // passes.
  const double rho = Order() > 1.5 ? optim::UnitDiagonalRCond(bestH_, n_) : 1;
  if (V >= 5e-4) return kOptNonZeroGradient;
  if (rho < 1e-12) return kOptSingularHessian;
  return kOptConverged;
}

Resumable NewtonOptimizer::Body() {
  const size_t n = static_cast<size_t>(n_);
  if (n_ == 0) {
    finalStatus_ = kOptConverged;
    co_yield 0;
    status_ = kOptConverged;
    co_return;
  }
  if (!Start(*x_, *f_, g_, H_)) {
    status_ = kOptStartNA;
    co_return;
  }
  iterations_ = 0;
  co_yield 0;
  for (;;) {
    Incoming();
    // Derivatives are taken only at a point that could become the best one, or on a retry, so a
    // worse trial costs a single evaluation.
    if (status_ == kOptDerivatives || retry_ || (is_finite(*f_) && *f_ <= bestF_)) {
      while (Advance(*x_, *f_, g_, H_)) {
        status_ = kOptDerivatives;
        co_yield 0;
        Incoming();
      }
      // Later BFGS points need the gradient only; the first point's diagonal seeds the update.
      if (IsBFGS() && Order() == 1.5) SetOrder(1);
    }
    Vec& G = g_ ? *g_ : MutableGradient();
    Vec& K = H_ ? *H_ : MutableHessian();
    const bool failed = !is_finite(*f_) || NADerivative();
    actual_ = failed ? na_value() : bestF_ - *f_;
    bool accepted = false;
    if (failed && iterations_ == 0) {
      status_ = is_finite(*f_) ? kOptStartGradientNA : kOptStartObjectiveNA;
      co_return;
    }
    // A step must deliver at least 1e-4 of the predicted reduction: a prediction of 0.5 needs
    // 0.00005. A retry is exempt because it stays at the best point, where no reduction can be
    // expected.
    if (failed || (iterations_ > 0 && !retry_ && actual_ < 1e-4 * predicted_)) {
      ++backtracks_;
    } else {
      accepted = true;
      // Has to run before the best point and gradient are overwritten, since the BFGS update
      // subtracts them.
      AcceptHessian(*x_, G, K);
      bestF_ = *f_;
      bestX_ = *x_;
      bestG_ = G;
      bestD_ = Diagonal();
      if (bestD_.size() != n) bestD_.assign(n, na_value());
      UpdateScaling();
      BuildScaledModel();
      if (!retry_) {
        // The limit is tested before counting, so a limit of 0 still evaluates the start and its
        // derivatives.
        if (iterations_ >= maxIterations_) {
          Resumable stop = StopAtIterationLimit();
          while (stop.Resume()) co_yield 0;
          co_return;
        }
        ++iterations_;
        backtracks_ = 0;
      }
    }
    bool converged = false;
    const bool firstIteration = accepted && !retry_ && iterations_ == 1;
    // After a retry the radius is kept, and the step is solved again from the refreshed
    // derivatives.
    if (retry_) {
      retry_ = false;
    } else if (firstIteration) {
      radius_ = std::max(scaledSize_, 1.0) * stepFactor_;
      mu_ = 0;
    } else {
      UpdateTrustRegion(radius_, mu_, stepLength_, slope_, predicted_, actual_, flags_ & 7, threshold1_, threshold2_,
                        false);
      // The radius is compared with the tolerance times the scaled size, floored at 1: with
      // tolerance 1e-6 and size 50, the search ends once the radius is 5e-5 or less.
      converged = predicted_ <= 0 || std::max(tolerance_, Precision()) * std::max(scaledSize_, 1.0) >= radius_;
    }
    if (!converged) {
      const bool full = helper_.ComputeStep(step_, stepLength_, slope_, predicted_, radius_, mu_, flags_ & 7);
      if (firstIteration) {
        // If the full step already fits, the initial radius is cut down to its length.
        if (full) radius_ = stepLength_;
        if (flags_ & kOptFlagLineSearch) mu_ = radius_;
      }
      if (AchievedAccuracy() > 0 && Accuracy() > kEps) {
        // Numeric derivatives only as accurate as the steps need them.
        const double u = scaledSize_ != 0 ? scaledSize_ : 1;
        const double r = stepLength_ / u;
        // A smaller number means more accurate. With a relative step of 0.01 and an achieved
        // accuracy of 0.1, the derivatives are too coarse; if the last step was rejected, they are
        // taken again at the best point before another step is tried.
        double requested = std::min(Accuracy(), std::max(r, 2 * kEps));
        if (AchievedAccuracy() > requested) {
          if (backtracks_ > 0) retry_ = true;
        } else if (r * r > requested) {
          requested = r;
        }
        SetRequestedAccuracy(requested);
      }
      Vec& x = *x_;
      if (retry_) {
        x = bestX_;
      } else {
        for (size_t i = 0; i < n; ++i) {
          double v = bestX_[i] + step_[i] / scale_[i];
          // An overflowing coordinate is held at the largest finite double.
          if (v == HUGE_VAL) v = DBL_MAX;
          if (v == -HUGE_VAL) v = -DBL_MAX;
          x[i] = v;
        }
      }
      status_ = backtracks_ > 0 ? kOptBacktracking : kOptIterating;
      if (!Start(*x_, *f_, g_, H_)) {
        // The model gave no usable step.
        *x_ = bestX_;
        status_ = kOptNoProgress;
        co_return;
      }
      co_yield 0;
      continue;
    }

    // Converged: derivatives at the solution to the final order and accuracy, then the tests.
    --iterations_;
    // After a rejected trial the caller's x and f belong to that trial, so the best ones are put
    // back before the final derivatives.
    if (backtracks_ > 0) {
      *x_ = bestX_;
      *f_ = bestF_;
    }
    Resumable finish = FinalPhase(false);
    while (finish.Resume()) co_yield 0;
    co_return;
  }
}

bool NewtonOptimizer::CoordinateStep(size_t c, double& p) {
  // The model on coordinate c alone, in the scaled space. A curvature that is not positive gets
  // the tiny floor, so the step runs downhill to the radius.
  const size_t n = static_cast<size_t>(n_);
  const double gs = bestG_[c] / scale_[c];
  const double curvature = bestH_[c * n + c] / (scale_[c] * scale_[c]);
  constexpr double kShift = 1e-13;
  const double b2 = std::max(curvature, 0.0) + kShift;
  const double y2 = gs * gs / b2;
  const double newton = -gs / b2;
  const double newtonLength = std::fabs(newton);
  const double radius = coordRadius_[c];
  // With gs = 2, curvature 4 and radius 0.25, the Newton length is 0.5, so k = 0.5, the scaled
  // step is -0.25 and the predicted reduction is about 0.375. A zero gradient gives a full step of
  // length 0.
  const double k = radius >= newtonLength ? 1 : radius / newtonLength;
  p = k * newton / scale_[c];
  coordLength_[c] = k * newtonLength;
  coordSlope_[c] = -k * y2;
  // The first term takes the small shift back out of the prediction, so that it refers to the
  // curvature without it.
  coordPredicted_[c] = 0.5 * k * k * kShift * newtonLength * newtonLength + (1 - k / 2) * k * y2;
  return k == 1;
}

Resumable NewtonOptimizer::CoordBody() {
  const size_t n = static_cast<size_t>(n_);
  if (n_ == 0) {
    finalStatus_ = kOptConverged;
    co_yield 0;
    status_ = kOptConverged;
    co_return;
  }
  for (double v : *x_)
    if (!is_finite(v)) {
      status_ = kOptStartNA;
      co_return;
    }
  // With the gradient and Hessian supplied at every point the stepper stays out of the way; else
  // it estimates the gradient and the diagonal second derivatives, never the cross terms.
  const bool supplied =
      g_ && H_ && g_->size() == n && H_->size() == n * n && !(flags_ & kOptFlagNumericOnly);
  if (!supplied) {
    SetOrder(1.5);
    SetAccuracy(OptAccuracyFromFlags(flags_), StopOnNA(), na_value());
    Start(*x_, *f_, g_, H_);
  }
  iterations_ = 0;
  status_ = kOptIterating;
  co_yield 0;
  bool atStart = true;
  for (;;) {
    Incoming();
    if (!supplied && is_finite(*f_) && *f_ <= bestF_) {
      while (Advance(*x_, *f_, g_, H_)) {
        status_ = kOptDerivatives;
        co_yield 0;
        Incoming();
      }
    }
    const Vec& G = supplied ? *g_ : (g_ ? *g_ : Gradient());
    Vec diagonal(n, na_value());
    for (size_t i = 0; i < n; ++i) {
      if (supplied) diagonal[i] = (*H_)[i * n + i];
      else if (i < Diagonal().size()) diagonal[i] = Diagonal()[i];
    }
    // Derivatives matter only at a point that may be accepted; a worse point is simply rejected.
    bool derivativeNA = (!supplied && NADerivative()) || G.size() != n;
    for (size_t i = 0; i < n && !derivativeNA; ++i) derivativeNA = !is_finite(G[i]) || !is_finite(diagonal[i]);
    // Missing derivatives spoil a point only if its value would otherwise make it the best.
    const bool failed = !is_finite(*f_) || (derivativeNA && *f_ <= bestF_);
    actual_ = failed ? na_value() : bestF_ - *f_;
    const size_t c = coordinate_;
    if (failed && atStart) {
      status_ = is_finite(*f_) ? kOptStartGradientNA : kOptStartObjectiveNA;
      co_return;
    }
    const bool accepted = !failed && !derivativeNA && (atStart || actual_ >= 1e-4 * coordPredicted_[c]);
    if (accepted) {
      bestF_ = *f_;
      bestX_ = *x_;
      bestG_ = G;
      bestD_ = diagonal;
      // Only the diagonal is kept, so cross terms remain zero until FinalPhase estimates them.
      std::fill(bestH_.begin(), bestH_.end(), 0.0);
      for (size_t i = 0; i < n; ++i) bestH_[i * n + i] = diagonal[i];
      UpdateScaling();
      if (iterations_ >= maxIterations_) {
        Resumable stop = StopAtIterationLimit();
        while (stop.Resume()) co_yield 0;
        co_return;
      }
      ++iterations_;
      backtracks_ = 0;
    } else {
      ++backtracks_;
    }
    if (!atStart) {
      UpdateTrustRegion(coordRadius_[c], coordMu_[c], coordLength_[c], coordSlope_[c], coordPredicted_[c], actual_,
                        kStepLineSearch, threshold1_, threshold2_, true);
      // A coordinate has converged when its radius has shrunk to the tolerance; after an accepted
      // step only when that step was the full Newton step, not one cut short by a small radius.
      const double limit = std::max(tolerance_, Precision()) * std::max(scaledSize_, 1.0);
      const bool converged =
          (coordPredicted_[c] <= 0 || limit >= coordRadius_[c]) && (!accepted || coordFullStep_[c]);
      if (converged) {
        ++convergedRun_;
        // Takes back the count this accepted step has just added.
        if (accepted) --iterations_;
        backtracks_ = 0;
        coordinate_ = (c + 1) % n;
      } else {
        // The run must be unbroken, so one coordinate that still moves sends the search round
        // again. A rejected step keeps the same coordinate, now with its updated radius.
        convergedRun_ = 0;
        if (accepted) coordinate_ = (c + 1) % n;
      }
    }
    atStart = false;
    // The next trial. A coordinate whose full Newton step is within the tolerance counts as
    // converged without one.
    double p = 0;
    // Terminates because the best point is fixed here and each pass that continues lengthens the
    // run towards n.
    while (convergedRun_ < n_) {
      const size_t k = coordinate_;
      const bool firstVisit = !coordVisited_[k];
      // The radius is set on the first visit, so it reflects the scaled size of the best point at
      // that time.
      if (firstVisit) {
        coordVisited_[k] = 1;
        coordRadius_[k] = std::max(scaledSize_, 1.0) * stepFactor_;
        coordMu_[k] = coordRadius_[k];
      }
      const bool full = CoordinateStep(k, p);
      coordFullStep_[k] = full;
      if (full && coordLength_[k] <= std::max(tolerance_, Precision()) * std::max(scaledSize_, 1.0)) {
        ++convergedRun_;
        coordinate_ = (k + 1) % n;
        continue;
      }
      if (firstVisit && full) coordMu_[k] = coordRadius_[k] = coordLength_[k];
      break;
    }
    if (convergedRun_ >= n_) break;
    Vec& x = *x_;
    x = bestX_;
    double v = bestX_[coordinate_] + p;
    if (v == HUGE_VAL) v = DBL_MAX;
    if (v == -HUGE_VAL) v = -DBL_MAX;
    x[coordinate_] = v;
    status_ = backtracks_ > 0 ? kOptBacktracking : kOptIterating;
    if (!supplied && !Start(*x_, *f_, g_, H_)) {
      *x_ = bestX_;
      status_ = kOptNoProgress;
      co_return;
    }
    co_yield 0;
  }
  // n coordinates in a row have converged: derivatives at the solution by the stepper, always.
  *f_ = bestF_;
  *x_ = bestX_;
  Resumable finish = FinalPhase(true);
  while (finish.Resume()) co_yield 0;
}

Resumable NewtonOptimizer::FinalPhase(bool recompute) {
  const size_t n = static_cast<size_t>(n_);
  double finalOrder = 1.75, finalAccuracy = kEps;
  if (flags_ & kOptFlagFinalOrder15) finalOrder = 1.5;
  else if (flags_ & kOptFlagFinalOrder2) finalOrder = 2;
  else if (flags_ & kOptFlagFinalOrder1) finalOrder = 1, finalAccuracy = 1;
  // Derivatives from the search are reused when their order and accuracy already suffice. The
  // coordinate search forces a new pass.
  if (recompute || finalOrder > Order() || AchievedAccuracy() > finalAccuracy) {
    retry_ = true;
    if (Order() >= finalOrder) SetRequestedAccuracy(finalAccuracy);
    else Init(n_, finalOrder, -1, finalAccuracy, false, na_value());
    status_ = kOptDerivatives;
    if (Start(*x_, *f_, g_, H_)) {
      co_yield 0;
      Incoming();
      while (Advance(*x_, *f_, g_, H_)) {
        status_ = kOptDerivatives;
        co_yield 0;
        Incoming();
      }
      const Vec& G2 = g_ ? *g_ : Gradient();
      const Vec& K2 = H_ ? *H_ : Hessian();
      // Each result is replaced only if the order covers it and its size fits; otherwise the value
      // from the search stands. This is where a BFGS approximation gives way to an estimated
      // Hessian.
      if (Order() > 0 && G2.size() == n) bestG_ = G2;
      if (Order() > 1 && Diagonal().size() == n) bestD_ = Diagonal();
      if (Order() > 1.5 && K2.size() == n * n) bestH_ = K2;
    }
  }
  // The tests need the minimised sign, in which a proper optimum has positive curvature; only the
  // copies handed to the caller change sign.
  finalStatus_ = FinalTests();
  *f_ = bestF_ / sign_;
  Vec& Gout = g_ ? *g_ : MutableGradient();
  Vec& Kout = H_ ? *H_ : MutableHessian();
  Gout = bestG_;
  for (double& v : Gout) v /= sign_;
  Kout = bestH_;
  for (double& v : Kout) v /= sign_;
  // The caller's latest evaluation was then a rejected trial or part of the derivative pass, so
  // one plain evaluation is requested before the final status is shown.
  if (backtracks_ > 0 || status_ == kOptDerivatives) {
    Init(n_, 0, 0, 0, StopOnNA(), 0);
    status_ = kOptFinalEval;
    co_yield 0;
  }
  status_ = finalStatus_;
  co_return;
}
