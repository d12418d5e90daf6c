/*
 * Compiles an expression against a page and writes its value at each observation into the caller's
 * series. The result type found by the compiler must match the target; then the data is bound, the
 * evaluator is chosen and the target is sized. Numbers are solved in one pass, strings one
 * observation at a time. Errors travel through the shared error state, so one that is pending on
 * entry returns false.
 */
#include "lang/expr/expression_series_fill.h"

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/workfile_expr_page.h"

namespace {

// Keeps a user break; drops the errors of single observations, which leave NA behind.
void KeepOnlyBreak() {
  if (ErrorCode() != kErrUserBreak) ClearError();
}

}  // namespace

bool fill_expression_series(workfile& page, const std::string& expression, series& target) {
  if (ErrorCode()) return false;
  WorkfileExprPage view(page);
  RPNequation equation(&view);
  // The text names no target; this flag makes the compiler set targetKind from the result type.
  rpn_compile(equation, expression, kCompileTargetByResult);
  if (ErrorCode()) return false;
  const bool textResult = equation.targetKind == rpn::kTargetAlpha;
  if (textResult != target.IsAlpha()) {
    SetErrorText(textResult ? kErrStringToNumeric : kErrNumericToString, vstring(expression), vstring());
    return false;
  }
  equation.BindData(true);
  if (ErrorCode()) return false;
  equation.SelectEvaluator(true);
  const int n = page.ObsCount();
  target.Rebase(n);
  if (n == 0) return true;
  const ObsSelection all = ObsSelection::Range(0, n - 1);
  if (!textResult) {
    double* out = target.MutableValues();
    if (!out) return false;
    rpn_solve_serial(equation, all, 0, n - 1, out, false);
    KeepOnlyBreak();
    return ErrorCode() == 0;
  }
  auto& alpha = static_cast<seriesAlpha&>(target);
  for (int t = 0; t < n && ErrorCode() != kErrUserBreak; ++t) {
    const double v = equation.EvalAt(t);
    // Dropping the error lets the next observation start without one; a user break stays set and
    // ends the loop.
    if (ErrorCode()) {
      KeepOnlyBreak();
      alpha.SetText(t, vstring());
    } else {
      alpha.SetText(t, vstring(string_of_value(v)));
    }
  }
  return ErrorCode() == 0;
}

void register_expression_series_filler() { set_expression_series_filler(fill_expression_series); }
