/*
 * Screens arguments before numeric routines use them, returning 1 to reject, and reports failures
 * through the shared error state, which later routines consult to see whether an earlier step
 * failed.
 */
#include "core/distributions/dist_checks.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"

bool dist_error_pending() { return ErrorCode() != 0; }

void dist_set_error_once(int code) {
  if (ErrorCode() == 0) SetError(code);
}

void dist_bad_derivative_type() {
  SetErrorText(kErrInvalidParameter, vstring(""), vstring("derivative type"));
}

int dist_check_count(double x, int integer_required) {
  if (IsNA(x)) return 1;
  if (x < 0.0) {
    dist_set_error_once(kErrNonNegative);
    return 1;
  }
  // Floor and ceiling agree just on whole numbers: 2.5 gives 2 and 3 and is rejected, 4 passes.
  if (integer_required && std::floor(x) != std::ceil(x)) {
    SetError(kErrIntegerExpected);
    return 1;
  }
  return 0;
}

int dist_check_positive(double x) {
  if (IsNA(x)) return 1;
  if (x <= 0.0) {
    dist_set_error_once(kErrNonNegative);
    return 1;
  }
  return 0;
}

int dist_check_prob(double x) {
  if (IsNA(x)) return 1;
  if (x < 0.0 || x > 1.0) {
    dist_set_error_once(kErrProbability);
    return 1;
  }
  return 0;
}
