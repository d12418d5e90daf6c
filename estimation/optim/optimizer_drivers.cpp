/*
 * Runs the optimisers and the derivative stepper to completion: each pass leaves a point in x, the
 * loop body evaluates the callbacks there, and the next call to the engine takes up the results.
 * The global error state is shared by the callbacks and these loops. A user break stays pending
 * and ends the run, while another error raised by an objective is cleared and turned into NA. The
 * two optimiser drivers end in finish, which turns the engine's status into message, estimation
 * status and return code; the numeric derivative functions return false when a derivative is NA.
 */
#include "estimation/optim/optimizer_drivers.h"

#include <cfloat>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/errors/status_line.h"
#include "core/matrix/na.h"
#include "estimation/optim/derivative_stepper.h"
#include "estimation/optim/newton_optimizer.h"
#include "estimation/optim/vector_newton_optimizer.h"

namespace optim {

namespace {

constexpr double kEps = DerivativeStepper::kMachinePrecision;

// After a derivative callback: its errors count as missing derivatives.
void clean_error() {
  // A user break is left pending, so the check after the next objective evaluation, or finish,
  // still sees it. Clearing it here would let the run carry on.
  if (ErrorCode() != 0 && ErrorCode() != kErrUserBreak) ClearError();
}

void trace_line(const DriverOptions& options, int state, int iterations, double value) {
  // No line is shown for the evaluations made before the first iteration is counted.
  if (!options.trace || (state != kOptIterating && state != kOptBacktracking) || iterations <= 0) return;
  char buf[64];
  // Ten significant digits, so 1234.56789012 is shown as 1234.56789.
  std::snprintf(buf, sizeof buf, "%.10g", value);
  const std::string line = "Iteration " + std::to_string(iterations) + "   " + options.name + " =" + buf + "  ";
  if (state != kOptBacktracking) show_status_message(vstring(line));
}

// The estimation status of an outcome class: a run that stopped without converging is never
// recorded as converged.
int estimation_status_of(int outcomeClass) {
  // The default covers kOutcomeFailed and any class not listed, so an unknown outcome is recorded
  // as failed.
  switch (outcomeClass) {
    case kOutcomeConverged: return 0;
    case kOutcomeSingular: return 2;
    case kOutcomeConditionsFailed: return 3;
    case kOutcomeNotConverged: return 4;
    default: return 1;
  }
}

int finish(const DriverOptions& options, DriverOutcome& outcome) {
  if (options.trace) show_status_message(vstring());
  // A break leaves the driver loop between two engine calls, so the engine's own status knows
  // nothing of it and has to be replaced before the text is made.
  if (ErrorCode() == kErrUserBreak) outcome.status = kOptUserBreak;
  int outcomeClass = kOutcomeFailed;
  vstring text;
  const bool accepted = OptStatusText(outcome.status, outcome.iterations, outcomeClass, text, true,
                                      options.name.c_str());
  outcome.message = text.str();
  outcome.estimationStatus = estimation_status_of(outcomeClass);
  // The pending error is left for the caller on this path; only an accepted outcome clears it
  // below.
  if (!accepted || outcome.status == kOptUserBreak) return 3;
  ClearError();
  return 0;
}

// The analytic derivatives the engine asks for at x, of those the caller supplies (g, H not null).
void EvaluateRequestedDerivatives(const ScalarCallbacks& callbacks, const Vec& x, double requestedOrder, Vec* g,
                                  Vec* H) {
  // Orders are cumulative: 0 calls nothing, 1 the gradient, 2 the gradient and then the Hessian.
  if (g && requestedOrder >= 1) {
    callbacks.gradient(x, *g);
    clean_error();
  }
  if (H && requestedOrder >= 2) {
    callbacks.hessian(x, *H);
    clean_error();
  }
}

}  // namespace

double CleanObjective(double value) {
  const int code = ErrorCode();
  // The error is looked at before the value, because a callback that failed may return any number.
  // A user break also gives NA but stays pending, which is why callers test ErrorCode() right
  // after this call.
  if (code != 0) {
    if (code != kErrUserBreak) ClearError();
    return na_value();
  }
  // The comparison is exact, so 9e99 passes through, and a NaN fails each test and is returned as
  // it is.
  if (value == 1e100 || value == -1e100 || value == -1e300 || value == -DBL_MAX) return na_value();
  return value;
}

int RunLikelihoodOptimizer(Vec& x, const ScalarCallbacks& callbacks, const DriverOptions& options,
                           DriverOutcome& outcome) {
  outcome = DriverOutcome();
  // An error pending on entry would be mistaken for a failure of the first callback, so the run is
  // refused before anything is evaluated.
  if (ErrorCode() != 0) return 3;
  const int n = static_cast<int>(x.size());
  NewtonOptimizer opt(n, options.flags | kOptFlagScaling, options.maxIterations, options.tolerance);
  // Filled with NA so that an entry the callback does not write reads as missing. The cast makes n
  // * n a size_t product; with n = 50000 it is 2.5e9, too large for an int.
  Vec g(static_cast<size_t>(n), na_value()), H(static_cast<size_t>(n) * n, na_value());
  // A null pointer tells the engine that the caller has no such derivative; the result is then
  // read from the engine after the loop.
  Vec* gp = callbacks.gradient ? &g : nullptr;
  Vec* Hp = callbacks.hessian ? &H : nullptr;
  double f = 0;
  while (opt.Loop(x, f, gp, Hp)) {
    f = CleanObjective(callbacks.objective(x));
    // Leaves before the derivative callbacks run and before the engine can take the NA for an
    // ordinary failed trial.
    if (ErrorCode() == kErrUserBreak) break;
    EvaluateRequestedDerivatives(callbacks, x, opt.RequestedOrder(), gp, Hp);
    trace_line(options, opt.Status(), opt.Iterations(), f);
  }
  outcome.status = opt.Status();
  outcome.iterations = std::max(0, opt.Iterations());
  outcome.objective = f;
  outcome.gradient = gp ? g : opt.Gradient();
  outcome.hessian = Hp ? H : opt.Hessian();
  return finish(options, outcome);
}

int RunOpgOptimizer(Vec& x, int observations, int kind, const VectorCallbacks& callbacks,
                    const DriverOptions& options, DriverOutcome& outcome) {
  outcome = DriverOutcome();
  if (ErrorCode() != 0) return 3;
  const int n = static_cast<int>(x.size());
  VectorNewtonOptimizer opt(kind, observations, n, options.flags | kOptFlagSuppliedHessian | kOptFlagScaling,
                            options.maxIterations, options.tolerance);
  Vec values(static_cast<size_t>(observations), na_value());
  // The scores callback stores one pointer per coefficient here. The data stay in the callback's
  // ownership and must remain valid until the next Loop call has read them.
  std::vector<const double*> columns(static_cast<size_t>(n), nullptr);
  while (opt.Loop(x, values, callbacks.scores ? &columns : nullptr)) {
    callbacks.contributions(x, values);
    if (ErrorCode() != 0) {
      if (ErrorCode() == kErrUserBreak) break;
      ClearError();
      // A failed call may have written some of the observations, so the whole vector is made NA
      // rather than mixing old and new values.
      std::fill(values.begin(), values.end(), na_value());
    }
    if (callbacks.scores) {
      callbacks.scores(x, columns);
      clean_error();
    }
    // The callback yields only a vector, so the value shown is the engine's own objective.
    if (options.trace && opt.Iterations() >= 0 && opt.Status() == kOptIterating) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.10g", opt.Objective());
      show_status_message(vstring("Iteration " + std::to_string(opt.Iterations()) + "   " + options.name + " =" + buf + "  "));
    }
  }
  outcome.status = opt.Status();
  outcome.iterations = std::max(0, opt.Iterations());
  outcome.objective = opt.Objective();
  outcome.gradient = opt.ModelGradient();
  outcome.hessian = opt.ModelHessian();
  return finish(options, outcome);
}

bool NumericGradient(const Vec& x0, const ScalarCallbacks& callbacks, bool numericOnly, Vec& gradient) {
  const int n = static_cast<int>(x0.size());
  DerivativeStepper stepper;
  stepper.Init(n, 1, numericOnly ? 0 : 2, kEps, true, kEps);
  // The stepper moves its point about, so it works on a copy and the caller's x0 stays unchanged.
  Vec x = x0;
  Vec g(static_cast<size_t>(n), na_value());
  double f = 0;
  while (stepper.Advance(x, f, &g, nullptr)) {
    f = CleanObjective(callbacks.objective(x));
    // CleanObjective has cleared other errors, so what is left is a user break; the output
    // argument is then not written.
    if (ErrorCode() != 0) return false;
    EvaluateRequestedDerivatives(callbacks, x, stepper.RequestedOrder(), callbacks.gradient ? &g : nullptr, nullptr);
  }
  gradient = g;
  return !stepper.NADerivative();
}

bool NumericHessian(const Vec& x0, const ScalarCallbacks& callbacks, Vec& hessian) {
  const int n = static_cast<int>(x0.size());
  DerivativeStepper stepper;
  stepper.Init(n, 2, 2, kEps, false, kEps);
  Vec x = x0;
  Vec g(static_cast<size_t>(n), na_value()), H(static_cast<size_t>(n) * n, na_value());
  Vec* gp = callbacks.gradient ? &g : nullptr;
  Vec* Hp = callbacks.hessian ? &H : nullptr;
  double f = 0;
  while (stepper.Advance(x, f, gp, Hp)) {
    f = CleanObjective(callbacks.objective(x));
    if (ErrorCode() != 0) return false;
    EvaluateRequestedDerivatives(callbacks, x, stepper.RequestedOrder(), gp, Hp);
  }
  // With a Hessian callback the result is in H, otherwise in the stepper. It is stored even when
  // an entry is NA, and the return value tells the caller so.
  hessian = Hp ? H : stepper.Hessian();
  return !stepper.NADerivative();
}

bool NumericOpgCovariance(const Vec& x0, int observations, const VectorCallbacks& callbacks, Vec& opg) {
  const int n = static_cast<int>(x0.size());
  DerivativeStepper stepper;
  stepper.InitJacobian(observations, n, 1, 2, kEps, false, kEps, 1.0);
  Vec x = x0;
  Vec values(static_cast<size_t>(observations));
  // JacobianStep expects the contributions at x0 in values on its first call, unlike the Advance
  // loops, which start with no value.
  callbacks.contributions(x, values);
  std::vector<const double*> columns(static_cast<size_t>(n), nullptr);
  if (callbacks.scores) callbacks.scores(x, columns);
  while (stepper.JacobianStep(x, values, &columns)) {
    callbacks.contributions(x, values);
    if (ErrorCode() != 0) return false;
  }
  const Vec& J = stepper.Jacobian();
  const size_t un = static_cast<size_t>(n), rows = static_cast<size_t>(observations);
  opg.assign(un * un, 0.0);
  for (size_t a = 0; a < un; ++a)
    for (size_t b = 0; b <= a; ++b) {
      double s = 0;
      // J holds one coefficient after another, each with rows entries: with 100 observations,
      // coefficient 1 at observation 5 is J[105]. Only b <= a is summed and then mirrored, and the
      // sum is not divided by the number of observations.
      for (size_t t = 0; t < rows; ++t) s += J[a * rows + t] * J[b * rows + t];
      opg[a * un + b] = opg[b * un + a] = s;
    }
  return !stepper.NADerivative();
}

}  // namespace optim
