/*
 * Compiles a text against the current page, if there is one, and returns its value at a single
 * row. Compile errors, a pending error and empty text give NA, and a number with a percent sign is
 * answered without compiling.
 */
#include "lang/expr/expression_text_evaluator.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/errors/error_state.h"
#include "core/errors/tabrixcommon_callback.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "lang/expr/expr_settings.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/rpn_number.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

double evaluate_expression_text(const char* text, bool* usesSeries) {
  if (ErrorCode() != 0 || !text || !*text) return dNA;
  std::string t(text);
  // A percentage written as a number.
  if (t.size() > 1 && t.back() == '%' && rpn_is_number(t.substr(0, t.size() - 1))) {
    // The sign is dropped and nothing is divided here: "12%" is read as "12".
    return rpn_number_value(t.substr(0, t.size() - 1));
  }
  workfile* page = current_workfile();
  // Declared before the equation that points to it, so it is destroyed after it.
  std::unique_ptr<WorkfileExprPage> view = page ? std::make_unique<WorkfileExprPage>(*page) : nullptr;
  RPNequation equation(view.get());
  rpn_compile(equation, t, 0);
  if (ErrorCode() != 0) return dNA;
  // Written only after a successful compile; earlier returns leave the caller's variable as it
  // was.
  if (usesSeries) {
    *usesSeries = !equation.operands.empty() || !equation.objectOperands.empty() || equation.usesCalendar != 0;
  }
  equation.BindData(true);
  int row = 0;
  if (page && page->CurrentSample()) {
    const std::vector<int>* index = page->CurrentSample()->GetIndex();
    if (index && !index->empty()) row = index->front();
  }
  // EvalAt applies the rules of one observation: a value clears an error on the way, and the
  // permissive setting turns the arithmetic codes into NA.
  return equation.EvalAt(row);
}

void register_expression_text_evaluator() { set_text_evaluator(&evaluate_expression_text); }
