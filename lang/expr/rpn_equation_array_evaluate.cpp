// Evaluation of an equation array over a sample, equation by equation or observation by
// observation.
#include <algorithm>

#include "core/errors/error_state.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_equation_array.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"

namespace {

// Samples this large run in chunks on the pool's threads.
constexpr int kThreadedObservations = 300;

// Gives null when the equation has no target of a known kind or its operand list is empty;
// EvaluateAll then has nothing to mark as changed.
void* target_handle(const RPNequation& equation) {
  if (equation.targetKind == rpn::kTargetCoef) {
    return equation.coefList.empty() ? nullptr : equation.coefList[0].object.handle;
  }
  if (equation.targetKind == rpn::kTargetSeries || equation.targetKind == rpn::kTargetAlpha) {
    return equation.operands.empty() ? nullptr : equation.operands[0].object.handle;
  }
  return nullptr;
}

void evaluate_series_target(RPNequation& equation, const ObsSelection& sample, ExprPage& page) {
  const int lag = equation.operands[0].lag;
  const int n = page.ObsCount();
  // The limits keep row t + lag within 0 to n - 1. With n = 100 and a sample of 0 to 99, lag 2
  // leaves t from 0 to 97 (rows 2 to 99), and lag -1 leaves t from 1 to 99 (rows 0 to 98).
  const int first = std::max(sample.First(), -lag);
  const int last = std::min(sample.Last(), n - lag - 1);
  double* out = equation.TargetValues() + lag;  // the value of row t goes to row t + lag
  if (equation.ReadsEarlierTarget() || equation.ReadsLaterTarget()) {
    // Rows run one after another in ascending order, because a value may depend on target rows
    // stored earlier in this loop.
    for (int t = first; t <= last; ++t) {
      if (!sample.Includes(t)) continue;
      out[t] = equation.EvalAt(t);
      if (ErrorCode() != 0) break;
    }
  } else if (sample.Count() > kThreadedObservations && expr_thread_count() > 1) {
    // Chunks may finish in any order here, since the equation does not read its own target at
    // other rows. A sample of exactly 300 included observations still runs serially.
    rpn_solve_threaded(equation, sample, first, last, out, expr_thread_count());
  } else {
    rpn_solve_serial(equation, sample, first, last, out, false);
  }
}

void evaluate_alpha_target(RPNequation& equation, const ObsSelection& sample, ExprPage& page) {
  const RPNOperand& target = equation.operands[0];
  const int n = page.ObsCount();
  const int first = std::max(sample.First(), -target.lag);
  const int last = std::min(sample.Last(), n - target.lag - 1);
  for (int t = first; t <= last && ErrorCode() == 0; ++t) {
    if (sample.Includes(t)) {
      const double v = equation.EvalAt(t);
      if (ErrorCode() != 0) {
        // The error is set aside while the failed row is blanked, then restored so that the loop
        // condition ends the run and the caller sees the original error.
        ErrorState held;
        SaveError(held);
        page.SetAlphaAt(target.object.handle, t + target.lag, std::string());
        RestoreError(held);
      } else {
        page.SetAlphaAt(target.object.handle, t + target.lag, string_of_value(v));
      }
    }
    // Dependents follow each observation of the range, included or not.
    page.Touched(target.object.handle);
  }
}

}  // namespace

void RPNequationArray::EvaluateEquation(int i, const ObsSelection& sample) {
  if (ErrorCode() != 0 || i < 0 || i >= Count()) return;
  RPNequation& equation = Equation(i);
  // Whole-series records are computed before the data is bound; EvaluateAll keeps the same order.
  equation.ComputeSeriesFunctions();
  equation.BindData(true);
  ExprPage* page = equation.Page();
  if (ErrorCode() != 0 || !page) return;
  if (equation.targetKind == rpn::kTargetSeries) {
    if (equation.operands.empty() || !equation.TargetValues()) return;
    evaluate_series_target(equation, sample, *page);
    // Marked once after the whole range, unlike an alpha target, which is marked at each row.
    page->Touched(equation.operands[0].object.handle);
  } else if (equation.targetKind == rpn::kTargetAlpha) {
    if (equation.operands.empty()) return;
    evaluate_alpha_target(equation, sample, *page);
  } else if (equation.targetKind == rpn::kTargetCoef) {
    if (equation.coefList.empty()) return;
    const RPNOperand& target = equation.coefList[0];
    // A coefficient holds a single value, so the equation is evaluated once, at observation 0, and
    // the sample plays no part.
    const double v = equation.EvalAt(0);
    if (target.object.values && target.element >= 0 && target.element < target.object.length) {
      target.object.values[target.element] = v;
    }
    page->Touched(target.object.handle);
  }
}

void RPNequationArray::EvaluateAll(const ObsSelection& sample, bool byEquation) {
  if (ErrorCode() != 0) return;
  if (byEquation) {
    // Each equation finishes the whole sample before the next one starts. In the other mode all
    // equations run at t before any runs at t + 1, so that lagged reads across equations can meet
    // values stored at earlier observations.
    for (int i = 0; i < Count() && ErrorCode() == 0; ++i) EvaluateEquation(i, sample);
    return;
  }
  for (auto& equation : items_) {
    if (ErrorCode() != 0) return;
    equation->ComputeSeriesFunctions();
  }
  if (ErrorCode() != 0) return;
  BindAll();
  for (int t = sample.First(); t <= sample.Last() && ErrorCode() == 0; ++t) {
    if (sample.Includes(t)) EvaluateAllAt(t);
  }
  // Runs even when the loop above stopped on an error, because earlier observations may already
  // have been stored.
  for (auto& equation : items_) {
    void* handle = target_handle(*equation);
    if (handle && equation->Page()) equation->Page()->Touched(handle);
  }
}
