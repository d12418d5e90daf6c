#include "app/command/series_generation.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/display_format.h"
#include "core/base/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "data/sample/sample.h"
#include "data/series/dependency_graph.h"
#include "data/series/dependency_groups.h"
#include "data/series/alpha_series.h"
#include "data/series/series.h"
#include "data/series/series_formula.h"
#include "data/workfile/page.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

inline constexpr int32_t kErrCircularReference = 1055;
inline constexpr int32_t kErrRenameCircular = 1787;

// Sets the pending error aside for a scope and puts it back at the end.
class ErrorSaver {
public:
  ErrorSaver() { SaveError(saved_); }
  ~ErrorSaver() { RestoreError(saved_); }
  ErrorSaver(const ErrorSaver&) = delete;
  ErrorSaver& operator=(const ErrorSaver&) = delete;

private:
  ErrorState saved_;
};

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
  // A series that still has the default number format and takes a date-valued expression shows
  // its values as dates.
  auto* made = static_cast<nobject*>(target);
  if (made && made->TypeCode() == kTypeSeriesObject && equation.ResultDateKind() != 0) {
    auto* s = static_cast<series*>(made);
    if (s->FormatCode() == default_series_format_code()) {
      ::FormatCode code = 0;
      format_code_default(code, equation.ResultDateKind());
      s->SetFormatCode(code);
    }
  }
  return made;
}

// The names an equation reads (its target, operand 0 of an assignment, left out).
std::vector<std::string> equation_sources(const RPNequation& equation, bool assignment) {
  std::vector<std::string> names;
  for (size_t i = assignment ? 1 : 0; i < equation.operands.size(); ++i) names.push_back(equation.operands[i].name);
  for (const RPNOperand& o : equation.objectOperands) names.push_back(o.name);
  for (const RPNOperand& o : equation.coefList) names.push_back(o.name);
  equation.AddSeriesFunctionDependencies(names);
  for (std::string& n : names) std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  return names;
}

// Compiles "name = expression" with unknown names standing for NA series, so that the names of
// operands that do not exist yet are recorded too. Empty when the text does not compile.
std::vector<std::string> assignment_sources(workfile& page, const std::string& assignment, bool& readsTarget) {
  ErrorSaver saved;
  WorkfileExprPage view(page);
  RPNequation probe(&view);
  rpn_compile(probe, assignment, kCompileGenr, 1);
  readsTarget = (probe.properties & kPropReadsTarget) != 0;
  std::vector<std::string> names = ErrorCode() ? std::vector<std::string>() : equation_sources(probe, true);
  ClearError();
  return names;
}

std::string upper_name(const nobject& obj) {
  std::string name = obj.GetName().str();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

// The IF condition of a sample that follows it, empty for other samples.
std::string sample_condition(const sample& smpl) {
  std::string spec = smpl.Spec().str();
  std::string upper = spec;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  const size_t at = (" " + upper + " ").find(" IF ");
  if (at == std::string::npos || at + 3 > spec.size()) return std::string();
  return spec.substr(at + 3);
}

std::vector<std::string> condition_sources(workfile& page, const std::string& condition) {
  ErrorSaver saved;
  WorkfileExprPage view(page);
  RPNequation probe(&view);
  rpn_compile(probe, condition, 0, 1);
  std::vector<std::string> names = ErrorCode() ? std::vector<std::string>() : equation_sources(probe, false);
  ClearError();
  return names;
}

// The dependency records of the page: formula series and samples that follow an IF condition.
// A formula read from a file learns its sources the first time the graph is built.
DependencyGraph page_dependency_graph(workfile& page) {
  DependencyGraph graph;
  for (const auto& obj : page.Objects()) {
    if (const SeriesFormula* f = series_formula_of(*obj)) {
      if (!f->SourcesKnown()) {
        bool readsTarget = false;
        set_series_formula_sources(*obj, assignment_sources(page, obj->GetName().str() + " = " + f->Expression(), readsTarget));
      }
      graph.Add(upper_name(*obj), series_formula_of(*obj)->Sources());
    } else if (auto* smpl = dynamic_cast<sample*>(obj.get())) {
      const std::string condition = sample_condition(*smpl);
      if (smpl->IsTracked() && !condition.empty()) graph.Add(upper_name(*obj), condition_sources(page, condition));
    } else if (obj->IsSeriesList()) {
      graph.Add(upper_name(*obj), list_member_sources(*obj));
    }
  }
  return graph;
}

// A formula that no longer computes (a series it reads is gone) shows no values rather than
// values of a definition that no longer holds.
void clear_formula_values(nobject& obj) {
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&obj)) {
    for (int t = 0; t < alpha->fstringArray::Count(); ++t) alpha->SetText(t, vstring());
  } else if (auto* s = dynamic_cast<series*>(&obj)) {
    s->Fill(dNA);
  }
}

// Recomputes the named records in the given order. A failing record never fails the command
// that changed the data: its error is cleared and the error pending before is kept.
void recompute_in_order(workfile& page, const std::vector<std::string>& order) {
  ErrorSaver saved;
  for (const std::string& name : order) {
    nobject* obj = page.FindObject(vstring(name));
    if (!obj) continue;
    if (const SeriesFormula* f = series_formula_of(*obj)) {
      if (!evaluate(page, obj->GetName().str() + " = " + f->Expression(), nullptr)) clear_formula_values(*obj);
    } else if (auto* smpl = dynamic_cast<sample*>(obj)) {
      smpl->Reapply();
    } else {
      obj->MarkModified();  // a group: its members are pointers, nothing to compute
    }
    ClearError();
  }
}

bool guard_rename(workfile& page, nobject& obj, const vstring& name) {
  std::string target = name.str();
  std::transform(target.begin(), target.end(), target.begin(), [](unsigned char c) { return std::toupper(c); });
  if (!page_dependency_graph(page).DependsOn(upper_name(obj), target)) return true;
  SetErrorText(kErrRenameCircular, vstring(), vstring("for " + name.str()));
  return false;
}

void name_changed(workfile& page, const vstring& name) { update_dependents(page, name); }

}  // namespace

nobject* generate_series(workfile& page, const std::string& assignment, sample* smpl, bool backward) {
  if (ErrorCode()) return nullptr;
  nobject* target = evaluate(page, assignment, smpl ? smpl : page.CurrentSample(), backward);
  // Values assigned by hand replace a formula: the series keeps them from now on.
  if (target) drop_formula(*target);
  if (target) update_dependents(page, target->GetName());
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
  std::vector<std::string> sources;
  {
    WorkfileExprPage view(page);
    RPNequation probe(&view);
    rpn_compile(probe, assignment, kCompileGenr);
    if (ErrorCode()) return false;
    sources = equation_sources(probe, true);
    // A formula may not read its own series, directly or through other formulas.
    if ((probe.properties & kPropReadsTarget) || page_dependency_graph(page).WouldCycle(upper_name(obj), sources)) {
      SetErrorText(kErrCircularReference, vstring(), vstring("for " + obj.GetName().str()));
      return false;
    }
  }
  evaluate(page, assignment, nullptr);
  if (ErrorCode()) return false;
  if (!set_series_formula_text(obj, expression)) {
    SetErrorText(kErrMayNotModify, obj.GetName(), vstring());
    return false;
  }
  set_series_formula_sources(obj, std::move(sources));
  update_dependents(page, obj.GetName());
  return !ErrorCode();
}

void update_dependents(workfile& page, const vstring& name) {
  // An error of single observations of the change stays pending; what reads it follows anyway.
  ErrorSaver saved;
  std::string changed = name.str();
  std::transform(changed.begin(), changed.end(), changed.begin(), [](unsigned char c) { return std::toupper(c); });
  if (nobject* obj = page.FindObject(name)) lists_adopt_object(page, *obj);
  recompute_in_order(page, page_dependency_graph(page).UpdateOrder({changed}));
}

void register_dependency_updating() { set_page_dependency_hooks(guard_rename, name_changed); }

void refresh_page_formulas(workfile& page) {
  if (ErrorCode()) return;
  recompute_in_order(page, page_dependency_graph(page).FullOrder());
}
