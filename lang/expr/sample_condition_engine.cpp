/*
 * Turns the text of a sample's IF condition into an equation that gives a value for one
 * observation at a time. The registered compiler makes one condition object per text, and that
 * object keeps its own page view and equation, so it can be evaluated after compiling ends.
 * Failure shows as a null result with the pending error code left set.
 */
#include "lang/expr/sample_condition_engine.h"

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/workfile_expr_page.h"

namespace {

class ExprSampleCondition : public SampleCondition {
public:
  // Functions over the current sample cannot be part of the condition that sets it.
  explicit ExprSampleCondition(workfile& page) : page_(page), equation_(&page_) { page_.SetSampleBeingSet(true); }

  bool Compile(const vstring& text, bool tolerant) {
    rpn_compile(equation_, text.str(), 0, tolerant ? 1 : 0);
    if (ErrorCode() != 0) return false;
    // Data is bound only after a clean compile, and binding can fail too, hence the second check.
    equation_.BindData(true);
    return ErrorCode() == 0;
  }
  double ValueAt(int t) override { return equation_.EvalAt(t); }
  vstring NormalizedText() const override { return vstring(equation_.text); }

private:
  // Must stay declared before equation_, which is constructed with its address.
  WorkfileExprPage page_;
  RPNequation equation_;
};

}  // namespace

std::unique_ptr<SampleCondition> ExprSampleConditionCompiler::Compile(workfile& page, const vstring& text,
                                                                      const vstring& rangeText, bool tolerant) {
  if (ErrorCode() != 0) return nullptr;
  auto condition = std::make_unique<ExprSampleCondition>(page);
  if (!condition->Compile(text, tolerant)) return nullptr;
  return condition;
}

void register_expr_sample_conditions() {
  static ExprSampleConditionCompiler compiler;
  set_sample_condition_compiler(&compiler);
}
