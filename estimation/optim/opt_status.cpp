/*
 * Turns the status an optimiser ended or paused with into a message, an outcome class and a
 * success flag. One switch picks all of these together with an error code, and the code is raised
 * after the text has been stored, so the caller has its message even when an error results. The
 * iteration count is worded once by a small helper and shared by the branches.
 */
#include "estimation/optim/opt_status.h"

#include <cctype>
#include <string>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

namespace {

std::string iteration_suffix(int n) {
  // The leading space lets the result be appended directly: 1 gives " after 1 iteration", while 0
  // and 2 take the plural.
  std::string s = " after " + std::to_string(n) + " iteration";
  if (n != 1) s += "s";
  return s;
}

}  // namespace

bool OptConverged(int status) { return status == kOptConverged; }

// A true result does not mean convergence: status 101 returns true with kOutcomeNotConverged and,
// when setError is on, raises kErrIterationLimit.
bool OptStatusText(int status, int iterations, int& outcomeClass, vstring& text, bool setError, const char* name) {
  std::string word = name ? name : "";
  // The cast through unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string suffix = iteration_suffix(iterations);
  const std::string iter = "Iteration " + std::to_string(iterations);
  std::string t;
  int code = 0;
  bool ok = true;
  switch (status) {
    case kOptConverged:
      t = "Convergence achieved" + suffix;
      outcomeClass = kOutcomeConverged;
      break;
    case kOptUserBreak:
      t = "Aborted by user" + suffix;
      outcomeClass = kOutcomeNotConverged;
      // An error already pending is kept here, so a break does not replace the reason that came
      // first.
      if (setError && ErrorCode() == 0) code = kErrUserBreak;
      break;
    case kOptIterationLimit:
      t = "Convergence not achieved" + suffix;
      outcomeClass = kOutcomeNotConverged;
      code = kErrIterationLimit;
      break;
    case kOptNoProgress:
      t = "Failure to improve " + word + " (function non-zero)" + suffix;
      outcomeClass = kOutcomeConditionsFailed;
      code = kErrUnreliable;
      break;
    case kOptNonZeroGradient:
      t = "Failure to improve " + word + " (non-zero gradients)" + suffix;
      outcomeClass = kOutcomeConditionsFailed;
      code = kErrUnreliable;
      break;
    case kOptSingularHessian:
      t = "Failure to improve " + word + " (singular hessian)" + suffix;
      outcomeClass = kOutcomeSingular;
      code = kErrUnreliable;
      break;
    case kOptStartNA:
      t = "Optimization failed: optimization starting values contain missing values";
      outcomeClass = kOutcomeFailed;
      ok = false;
      // This error carries its own detail text, so it is raised on the spot and code stays 0,
      // which keeps the SetError at the end from running as well.
      if (setError) SetErrorText(kErrMissingValue, vstring(), vstring("in optimization starting values"));
      break;
    case kOptStartObjectiveNA:
      t = "Optimization failed: unable to evaluate objective at optimization starting values";
      outcomeClass = kOutcomeFailed;
      ok = false;
      code = kErrObjectiveNA;
      break;
    case kOptStartGradientNA:
      t = "Optimization failed: unable to evaluate gradients at optimization starting values";
      outcomeClass = kOutcomeFailed;
      ok = false;
      code = kErrGradientNA;
      break;
    case kOptStartGradientSingular:
    case kOptStartGradientZero:
      t = "Optimization failed: gradients are singular/zero at optimization starting values";
      outcomeClass = kOutcomeFailed;
      ok = false;
      code = kErrGradientSingular;
      break;
    case kOptRunning:
    case kOptNoResults:
      t = "No optimization results";
      outcomeClass = kOutcomeFailed;
      ok = false;
      break;
    case kOptIterating:
      t = iter + " ...";
      outcomeClass = kOutcomeNotConverged;
      break;
    case kOptDerivatives:
      t = iter + " (calculating derivatives) ...";
      outcomeClass = kOutcomeNotConverged;
      break;
    case kOptBacktracking:
      t = iter + " (backtracking) ...";
      outcomeClass = kOutcomeNotConverged;
      break;
    case kOptFinalEval:
      t = iter + " (final) ...";
      outcomeClass = kOutcomeNotConverged;
      break;
    default:
      // An unlisted status gives just the suffix and leaves outcomeClass as the caller set it, so
      // callers should initialise that variable.
      t = suffix;
      break;
  }
  text = vstring(t);
  if (setError && code != 0) SetError(code);
  return ok;
}
