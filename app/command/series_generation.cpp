#include "app/command/series_generation.h"

#include <cstdint>
#include <vector>

#include "core/base/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "data/sample/sample.h"
#include "data/series/series_formula.h"
#include "data/workfile/page.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/workfile_expr_page.h"

namespace {

inline constexpr int32_t kErrCircularReference = 1055;

void drop_formula(nobject& obj) {
  if (series_formula_of(obj)) set_series_formula_text(obj, std::string());
}

ObsSelection selection_of(workfile& page, sample* smpl) {
  const int n = page.ObsCount();
  if (!smpl) return ObsSelection::Range(0, n - 1);
  const uint8_t* mask = smpl->Mask();
  return ObsSelection::FromMask(std::vector<uint8_t>(mask, mask + n));
}

nobject* evaluate(workfile& page, const std::string& assignment, sample* smpl, bool backward = false) {
  WorkfileExprPage view(page);
  RPNequation equation(&view);
  const ObsSelection selection = selection_of(page, smpl);
  void* target = rpn_genr(equation, assignment, &selection, backward);
  return static_cast<nobject*>(target);
}

}  // namespace

nobject* generate_series(workfile& page, const std::string& assignment, sample* smpl, bool backward) {
  if (ErrorCode()) return nullptr;
  nobject* target = evaluate(page, assignment, smpl ? smpl : page.CurrentSample(), backward);
  // Values assigned by hand replace a formula: the series keeps them from now on.
  if (target) drop_formula(*target);
  if (target && !ErrorCode()) refresh_page_formulas(page);
  return target;
}

vstring series_formula(const nobject& obj) {
  const SeriesFormula* f = series_formula_of(obj);
  return f ? vstring(f->Expression()) : vstring();
}

bool set_series_formula(workfile& page, nobject& obj, const std::string& expression) {
  if (ErrorCode()) return false;
  if (expression.empty()) {
    drop_formula(obj);
    return true;
  }
  const std::string assignment = obj.GetName().str() + " = " + expression;
  {
    WorkfileExprPage view(page);
    RPNequation probe(&view);
    rpn_compile(probe, assignment, kCompileGenr);
    if (ErrorCode()) return false;
    if (probe.properties & kPropReadsTarget) {
      SetErrorText(kErrCircularReference, obj.GetName(), vstring());
      return false;
    }
  }
  evaluate(page, assignment, nullptr);
  if (ErrorCode()) return false;
  if (!set_series_formula_text(obj, expression)) {
    SetErrorText(kErrMayNotModify, obj.GetName(), vstring());
    return false;
  }
  refresh_page_formulas(page);
  return !ErrorCode();
}

void refresh_page_formulas(workfile& page) {
  if (ErrorCode()) return;
  std::vector<nobject*> formulas;
  for (const auto& obj : page.Objects())
    if (series_formula_of(*obj)) formulas.push_back(obj.get());
  for (nobject* obj : formulas) {
    // A formula that no longer computes (a series it reads is gone) keeps its last values; it
    // does not fail the command that changed the data.
    evaluate(page, obj->GetName().str() + " = " + series_formula_of(*obj)->Expression(), nullptr);
    ClearError();
  }
}
