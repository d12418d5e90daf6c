// Residuals of a compiled equation: the data minus the equation's value, observation by
// observation (equation forecasting and ARMA start-up values).
#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_equation.h"
#include "platform/tabrixcommon/na.h"

// Subtracts the equation's value from the actual value at each selected observation, after
// blanking the section's part of the buffer, or the whole buffer when section is negative, to NA.
// Without actual, the first operand's values serve as the data.
void RPNequation::ResidualsInto(double* out, int outLength, const ObsSelection& selection, const double* actual,
                                int section) {
  if (ErrorCode() || !out || outLength <= 0) return;
  BindData(true);
  if (ErrorCode()) return;
  int minLag = 0;
  int maxLead = 0;
  LagRange(minLag, maxLead);
  // The earliest lag must stay inside the data: with minLag at -2 the first observation evaluated
  // is 2.
  int begin = std::max(selection.First(), -minLag);
  int end = std::min(selection.Last(), outLength - 1);
  if (section < 0) {
    std::fill(out, out + outLength, dNA);
  } else {
    int first = -1;
    int last = -1;
    for (int t = 0; t < outLength; ++t) {
      if (page_ && page_->SectionOf(t) != section) continue;
      out[t] = dNA;
      if (first < 0) first = t;
      last = t;
    }
    if (first < 0) return;
    begin = std::max(begin, first);
    end = std::min(end, last);
  }
  if (!actual) actual = operands.empty() ? nullptr : operands[0].object.values;
  if (!actual) return;
  for (int t = begin; t <= end && ErrorCode() == 0; ++t) {
    if (!selection.Includes(t)) continue;
    const double value = EvalAt(t);
    // Only a user break stops the run; another evaluation error is cleared, so that observation
    // keeps its NA and the next one starts with no error pending.
    if (ErrorCode()) {
      if (ErrorCode() == kErrUserBreak) return;
      ClearError();
      continue;
    }
    out[t] = (IsNA(actual[t]) || IsNA(value)) ? dNA : actual[t] - value;
  }
}
