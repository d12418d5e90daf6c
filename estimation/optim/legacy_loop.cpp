/*
 * Maximises an objective over the caller's coefficients with damped Newton-type steps and derives
 * a covariance matrix from the curvature. The derivative callback fills a bordered matrix: the
 * first column holds the gradient, and the remaining block is the curvature that ComputeStep
 * factorises. LineSearchLoop varies the damping lambda_ and recomputes the direction for each
 * trial, while LineSearchStep keeps one direction per iteration and varies its length. Both begin
 * with CheckStart, run PrepareIteration before the trials and EndIteration after them, and close
 * with Finish unless an error is still pending. Errors travel through the global error code, which
 * the steps test before working.
 */
#include "estimation/optim/legacy_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/errors/break_check.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/matrix/na.h"

namespace {

using optim::Vec;

// A finite value far below ordinary objectives, so a failed point loses plain comparisons. It is
// also assigned to bestObjective_ to make the next finite trial count as better.
constexpr double kFailed = -1e200;

// Cholesky of the block rows/columns 1..n of the bordered matrix, failing when a pivot falls to
// relTol times its original diagonal or below; 0 or 1 + the failing position.
int factor_block(const Vec& bordered, int n, double relTol, Vec& L) {
  const int m = n + 1;
  L.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) L[static_cast<size_t>(i) * n + j] = bordered[static_cast<size_t>(i + 1) * m + j + 1];
  for (int j = 0; j < n; ++j) {
    const double original = L[static_cast<size_t>(j) * n + j];
    double d = original;
    for (int k = 0; k < j; ++k) d -= L[static_cast<size_t>(j) * n + k] * L[static_cast<size_t>(j) * n + k];
    // Written as negated comparisons so that a NaN pivot fails too. With relTol 1e-6 and an
    // original diagonal of 4, a pivot of 3e-6 is rejected because the threshold is 4e-6.
    if (!(d > relTol * std::fabs(original)) || !(d > 0) || !std::isfinite(d)) return j + 1;
    const double l = std::sqrt(d);
    L[static_cast<size_t>(j) * n + j] = l;
    for (int i = j + 1; i < n; ++i) {
      double s = L[static_cast<size_t>(i) * n + j];
      for (int k = 0; k < j; ++k) s -= L[static_cast<size_t>(i) * n + k] * L[static_cast<size_t>(j) * n + k];
      L[static_cast<size_t>(i) * n + j] = s / l;
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) L[static_cast<size_t>(i) * n + j] = 0;
  return 0;
}

std::string format10(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

}  // namespace

// Trial values are written straight through the coefs pointers, so the variables they point to
// must outlive this object. The covariance stays NA until Finish computes it.
MlCovState::MlCovState(std::vector<double*> coefs, Objective objective, Derivatives derivatives, double convergence,
                       int maxIterations)
    : n_(static_cast<int>(coefs.size())), coefs_(std::move(coefs)), objectiveFn_(std::move(objective)),
      derivativesFn_(std::move(derivatives)), convergence_(convergence), maxIterations_(maxIterations) {
  const size_t n = static_cast<size_t>(n_);
  curvature_.assign((n + 1) * (n + 1), 0.0);
  curvatureCopy_ = curvature_;
  startValues_.assign(n, 0.0);
  bestValues_.assign(n, 0.0);
  direction_.assign(n, 0.0);
  scaleWeights_.assign(n, 0.0);
  covariance_.assign(n * n, na_value());
}

// Magnitude against which a parameter's change is judged. Values 3 and 1 give 2, and the floor of
// 0.5 keeps parameters near zero from producing huge relative changes; indices from unitFirst_ up
// to but excluding unitLast_ are judged absolutely.
double MlCovState::ParamScale(double newValue, double oldValue, int index) const {
  if (index >= unitFirst_ && index < unitLast_) return 1;
  return std::max(0.5, (std::fabs(newValue) + std::fabs(oldValue)) / 2);
}

void MlCovState::SaveParams(Vec& target) {
  for (int i = 0; i < n_; ++i) target[static_cast<size_t>(i)] = *coefs_[static_cast<size_t>(i)];
}

void MlCovState::RestoreParams(const Vec& source) {
  for (int i = 0; i < n_; ++i) *coefs_[static_cast<size_t>(i)] = source[static_cast<size_t>(i)];
}

// With an error already pending the callback is skipped and the point counts as failed, so callers
// can run a chain of steps and look at the error once afterwards.
void MlCovState::Evaluate() {
  if (ErrorCode() == 0) display_ = objectiveFn_(objective_);
  if (ErrorCode() != 0 || !std::isfinite(objective_)) objective_ = kFailed;
}

bool MlCovState::CheckStart() {
  for (double* c : coefs_)
    if (!std::isfinite(*c)) {
      SetErrorText(kErrMissingValue, vstring(), vstring("in coefficient vector"));
      return false;
    }
  Evaluate();
  if (ErrorCode() != 0) return false;
  if (objective_ == kFailed) {
    SetError(kErrObjectiveNA);
    return false;
  }
  bestObjective_ = objective_;
  // Gives EndIteration a valid point to return to even if the first iteration finds no
  // improvement.
  SaveParams(bestValues_);
  return true;
}

void MlCovState::TryStep(double factor) {
  if (ErrorCode() != 0) return;
  double num = 0, den = 0, largest = 0;
  for (int i = 0; i < n_; ++i) {
    const size_t u = static_cast<size_t>(i);
    // Measured from the iteration's start values, so trying several factors in turn does not
    // accumulate.
    const double x = startValues_[u] + factor * direction_[u];
    *coefs_[u] = x;
    const double d = factor * direction_[u];
    num += (scaleWeights_[u] * d) * (scaleWeights_[u] * d);
    den += (scaleWeights_[u] * x) * (scaleWeights_[u] * x);
    largest = std::max(largest, std::fabs(d) / ParamScale(x, startValues_[u], i));
  }
  // The convergence measure is the larger of the weighted relative step length and the largest
  // single relative change. One parameter moving from 1 to 3 with a positive weight gives 2/3 and
  // 2/2, so the criterion is 1.
  criterion_ = den > 0 ? std::max(std::sqrt(num / den), largest) : largest;
}

void MlCovState::EvalDerivatives() {
  if (ErrorCode() != 0) return;
  derivativesFn_(curvature_);
  // ComputeStep damps curvature_ in place; this copy restores it for the next trial and supplies
  // the undamped matrix for the covariance.
  if (ErrorCode() == 0) curvatureCopy_ = curvature_;
}

void MlCovState::PrepareIteration() {
  improve_ = 0;
  saved_ = 0;
  derivFailure_ = 0;
  SaveParams(startValues_);
  EvalDerivatives();
  const size_t m = static_cast<size_t>(n_) + 1;
  if (!derivFailure_)
    for (int i = 0; i < n_; ++i) {
      const double d = curvature_[(static_cast<size_t>(i) + 1) * m + i + 1];
      const double w = std::isfinite(d) && d > 0 ? std::sqrt(d) : 0;
      // The weights never shrink, so a temporary loss of curvature does not make a parameter drop
      // out of the criterion.
      scaleWeights_[static_cast<size_t>(i)] = std::max(scaleWeights_[static_cast<size_t>(i)], w);
    }
  // The ridge fades as iterations pass: 1e-4 in the first, 1e-5 in the second and 5e-6 in the
  // third.
  ridge_ = 1e-4 / std::max(1.0, 10.0 * (iteration_ - 1));
  Vec L;
  if (factor_block(curvature_, n_, 1e-6, L) != 0) {
    // ComputeStep skips damping when lambda_ is 0, so a matrix that is not clearly positive
    // definite gets at least a trace of it. Clearing previousBelow_ also stops an earlier small
    // step from counting towards convergence.
    lambda_ = std::max(lambda_, 1e-10);
    previousBelow_ = 0;
    ++notPositiveDefinite_;
  } else {
    notPositiveDefinite_ = 0;
  }
  curvature_ = curvatureCopy_;
  startObjective_ = bestObjective_;
  if (fixedMode_) bestObjective_ = kFailed;
}

void MlCovState::ComputeStep() {
  if (ErrorCode() != 0) return;
  const size_t m = static_cast<size_t>(n_) + 1;
  if (lambda_ != 0) {
    double s = 0;
    for (size_t i = 0; i < m; ++i) {
      const double d = curvature_[i * m + i];
      if (d > 0) s += std::sqrt(d);
    }
    s /= static_cast<double>(m);
    for (size_t i = 0; i < m; ++i) {
      double& d = curvature_[i * m + i];
      // Scales the diagonal and adds a small share of its average size, which helps where an
      // element is close to zero. With lambda 0.1, ridge 1e-4 and s = 10, a diagonal of 100
      // becomes 110.001.
      d = (1 + lambda_) * d + ridge_ * lambda_ * s * s;
    }
  }
  Vec L;
  // Far more lenient than the 1e-6 test in PrepareIteration, which merely prompts damping; a
  // failure here is an error that RecoverFromError may turn into heavier damping.
  if (factor_block(curvature_, n_, 1e-13, L) != 0) {
    SetError(kErrNearSingular);
    return;
  }
  // Copies the gradient from the border column; the two triangular solves then turn it into the
  // Newton direction.
  for (int i = 0; i < n_; ++i) direction_[static_cast<size_t>(i)] = curvature_[(static_cast<size_t>(i) + 1) * m];
  optim::SolveLower(L, n_, direction_);
  optim::SolveLowerTransposed(L, n_, direction_);
}

// Turns errors with codes above 1 into a failed trial: the error is cleared, lambda_ rises to at
// least 0.1 and step_ falls tenfold, which serves both kinds of search. Returns true if an error
// remains, including one raised by the break check, and the caller must then stop.
bool MlCovState::RecoverFromError() {
  const int code = ErrorCode();
  if (code > 1) {
    ridge_ = code == kErrNearSingular ? std::max(10 * ridge_, 0.01) : 0.001;
    objective_ = kFailed;
    ClearError();
    improve_ = 1;
    lambda_ = std::max(10 * lambda_, 0.1);
    step_ *= 0.1;
    minimumLambda_ = std::max(minimumLambda_, std::min(10 * minimumLambda_, 0.1));
  }
  CheckBreak();
  return ErrorCode() != 0;
}

bool MlCovState::AcceptStep() {
  failure_ = 0;
  // An improvement at the first attempt prompts another with a tenth of the damping. If 0.01 works
  // and 0.001 falls below bestObjective_, RejectStep returns to the saved 0.01, and improve_
  // prevents another reduction.
  if (!improve_ && lambda_ > minimumLambda_ && objective_ > startObjective_) {
    saved_ = lambda_;
    startObjective_ = objective_;
    lambda_ *= 0.1;
    return true;
  }
  bestObjective_ = objective_;
  lambda_ *= shrink_;
  shrink_ *= 0.9;
  if (restarts_ != 0) {
    lambda_ = 0.01;
    shrink_ = 0.2;
    restarts_ = 0;
  }
  if (!fixedMode_ && (notPositiveDefinite_ > 1 || lambda_ < 1e-4)) {
    // Extend along the direction while the objective keeps improving.
    saved_ = 1;
    double c = objective_;
    double bestFactor = 1;
    double t = 1.2;
    for (int trial = 0; trial < 14; ++trial) {
      CheckBreak();
      if (ErrorCode() != 0) return false;
      TryStep(t);
      Evaluate();
      if (ErrorCode() != 0) break;
      if (objective_ > bestObjective_) {
        bestObjective_ = objective_ - 1e-17 * (objective_ - bestObjective_);
        bestFactor = t;
      }
      if (objective_ - c <= -1e-9 * (std::fabs(bestObjective_) + std::fabs(objective_))) break;
      c = objective_;
      // The factors tried are 1.2, 1.41, 2, 2.83 and so on, up to about 90.5 at the fourteenth
      // trial.
      t = std::pow(std::sqrt(2.0), trial + 1);
    }
    if (ErrorCode() == kErrUserBreak) return false;
    // An error at a far trial point is no reason to stop, since bestFactor is known to work; a
    // user break has already returned above.
    ClearError();
    // The last trial usually overshot, so the coefficients are moved back to the best factor and
    // evaluated again to bring display_ and objective_ into line.
    TryStep(bestFactor);
    Evaluate();
    bestObjective_ = objective_;
  }
  return false;
}

bool MlCovState::RejectStep() {
  if (saved_ != 0) {
    lambda_ = saved_;
    // The saved damping has already given an improvement, so any finite objective is accepted when
    // that step is repeated.
    bestObjective_ = kFailed;
    improve_ = 1;
    return true;
  }
  failure_ = 1;
  if (lambda_ < 100) {
    improve_ = 1;
    // From 1e-5 the damping goes to 0.001, then 0.1, 10 and 1000; at 100 or more this branch no
    // longer applies.
    lambda_ = 10 * lambda_ > 0.001 ? 100 * lambda_ : 0.001;
    shrink_ = 0.2;
    return true;
  }
  const int before = restarts_++;
  if (before >= 0 || iteration_ < 2) return false;
  lambda_ = 1e-8;
  PrepareIteration();
  return true;
}

void MlCovState::EndIteration(const std::string& note) {
  if (ErrorCode() == 0) {
    if (failure_) {
      RestoreParams(bestValues_);
      Evaluate();
    } else {
      SaveParams(bestValues_);
      show_status_message(vstring("Iteration " + std::to_string(iteration_) + "   " + label_ + " =" +
                                  format10(display_) + "  " + note));
    }
  }
  const bool below = convergence_ > criterion_;
  ++iteration_;
  if (iteration_ > maxIterations_) keepGoing_ = 0;
  else if (!derivFailure_ && ((below && previousBelow_) || convergence_ > 10 * criterion_)) keepGoing_ = 0;
  else if (failure_) keepGoing_ = 0;
  else {
    CheckBreak();
    if (ErrorCode() != 0) keepGoing_ = 0;
  }
  previousBelow_ = below ? 1 : 0;
}

void MlCovState::Finish() {
  if (ErrorCode() != 0) {
    ownerStatus_ = kLegacyOwnerError;
    return;
  }
  std::string text;
  if (failure_ && derivFailure_) {
    text = "Failure to improve " + label_;
    status_ = 2;
    ownerStatus_ = kLegacyOwnerFailure;
  } else if (criterion_ < convergence_) {
    // A small criterion outranks failure_: when no better point exists near an optimum, the run
    // still counts as converged.
    text = "Convergence achieved";
    status_ = 0;
    ownerStatus_ = kLegacyOwnerConverged;
  } else if (failure_) {
    text = "Failure to improve " + label_;
    status_ = 2;
    ownerStatus_ = kLegacyOwnerFailure;
  } else {
    text = "Convergence not achieved";
    status_ = 3;
    ownerStatus_ = kLegacyOwnerNotConverged;
  }
  const int done = iteration_ - 1;
  text += " after " + std::to_string(done) + " iteration" + (done > 1 ? "s" : "");
  notes_.push_back(text);
  const size_t n = static_cast<size_t>(n_);
  if (derivFailure_) {
    notes_.push_back("Unable to evaluate derivatives at current parameter values");
    std::fill(covariance_.begin(), covariance_.end(), na_value());
  } else {
    Vec L;
    // Uses the undamped derivatives from the last PrepareIteration, which were taken at that
    // iteration's start values.
    const int fail = factor_block(curvatureCopy_, n_, 1e-11, L);
    if (fail != 0) {
      rankDeficiency_ = fail - 2;
      std::fill(covariance_.begin(), covariance_.end(), na_value());
      notes_.push_back("WARNING: Singular covariance - coefficients are not unique");
      // Singularity downgrades a converged result but does not hide a more serious status.
      if (status_ == 0) {
        status_ = 1;
        ownerStatus_ = kLegacyOwnerSingular;
      }
    } else {
      Vec column(n);
      // Solves against unit vectors, so the covariance is the inverse of the curvature block,
      // built column by column.
      for (size_t j = 0; j < n; ++j) {
        std::fill(column.begin(), column.end(), 0.0);
        column[j] = 1;
        optim::SolveLower(L, n_, column);
        optim::SolveLowerTransposed(L, n_, column);
        for (size_t i = 0; i < n; ++i) covariance_[i * n + j] = column[i];
      }
    }
  }
  show_status_message(vstring());
}

int MlCovState::LineSearchLoop(double initialLambda, double minimumLambda) {
  lambda_ = initialLambda;
  minimumLambda_ = minimumLambda;
  if (!CheckStart()) return status_;
  while (keepGoing_) {
    PrepareIteration();
    while (ErrorCode() == 0) {
      ComputeStep();
      TryStep(1);
      Evaluate();
      if (RecoverFromError()) return status_;
      // Ties count as better, so a zero step at an optimum ends the iteration instead of driving
      // the damping up.
      const bool better = bestObjective_ < objective_ || (!derivFailure_ && bestObjective_ <= objective_);
      const bool again = better ? AcceptStep() : RejectStep();
      // Removes the damping applied in place by ComputeStep; without this, repeated trials would
      // compound it.
      curvature_ = curvatureCopy_;
      if (!again) break;
    }
    EndIteration("");
  }
  Finish();
  return status_;
}

// Finds a step length along the fixed direction. A worse point shrinks step_ fivefold, while a
// first-attempt improvement doubles it and tries again. If 0.5 improves and 1 does not, the saved
// 0.5 is taken again with bestObjective_ lowered so that it is accepted.
void MlCovState::StepLengthSearch() {
  while (ErrorCode() == 0) {
    failure_ = 0;
    TryStep(step_);
    Evaluate();
    if (fixedMode_ || RecoverFromError()) return;
    if (bestObjective_ > objective_) {
      improve_ = 1;
      if (saved_ != 0) {
        step_ = saved_;
        bestObjective_ = kFailed;
      } else if (step_ > 0.001) {
        step_ *= 0.2;
      } else {
        const int before = restarts_++;
        if (before >= 0 || iteration_ == 1) {
          failure_ = 1;
          return;
        }
        TryStep(0.1);
        step_ = 1;
        PrepareIteration();
      }
      continue;
    }
    bestObjective_ = objective_;
    saved_ = step_;
    if (improve_ || iteration_ == 1 || criterion_ <= convergence_) return;
    double limit = 1;
    if (criterion_ < 0.05) limit = 2;
    if (criterion_ < 0.05 && iteration_ > 30 && criterion_ < 0.02) limit = 3;
    // The limit is tested before doubling, so the step may pass it: 0.8 becomes 1.6 under a limit
    // of 1.
    if (step_ < limit) step_ *= 2;
    else return;
  }
}

int MlCovState::LineSearchStep(double initialStep) {
  step_ = initialStep;
  if (!CheckStart()) return status_;
  while (keepGoing_) {
    PrepareIteration();
    ComputeStep();
    // If ComputeStep failed, the search loop does not run, and the pending error ends the run just
    // below.
    StepLengthSearch();
    if (ErrorCode() != 0) return status_;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%7.4f", step_);
    EndIteration(std::string("Step =") + buf);
    // The next iteration starts from twice the successful step, held between 0.1 and 1: 0.02
    // becomes 0.1, 0.3 becomes 0.6 and 0.8 becomes 1.
    step_ = std::min(1.0, std::max(0.1, 2 * step_));
  }
  Finish();
  return status_;
}

int MlCovState::LineSearchLoopSSR(double initialLambda, double ridge, double minimumLambda, bool fixedMode) {
  fixedMode_ = fixedMode ? 1 : 0;
  lambda_ = initialLambda;
  ridge_ = ridge;
  // Only the label in the messages changes. Larger objective values still win, so the callback
  // must supply a quantity that rises as the fit improves.
  label_ = "SSR";
  return LineSearchLoop(initialLambda, minimumLambda);
}
