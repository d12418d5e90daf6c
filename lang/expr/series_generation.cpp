#include "lang/expr/series_generation.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/dependency_groups.h"
#include "data/workfile/series/dependency_page.h"
#include "data/workfile/series/dependency_sample_group.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/page.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/workfile_expr_page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

void drop_formula(nobject& obj) {
  if (series_formula_of(obj)) set_series_formula_text(obj, std::string());
}

ObsSelection selection_of(workfile& page, sample* smpl) {
  const int n = page.ObsCount();
  if (!smpl) return ObsSelection::Range(0, n - 1);
  const uint8_t* mask = smpl->Mask();
  return ObsSelection::FromMask(std::vector<uint8_t>(mask, mask + n));
}

nobject* evaluate(workfile& page, const std::string& assignment, const ObsSelection& selection, bool backward = false) {
  WorkfileExprPage view(page);
  RPNequation equation(&view);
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
  for (std::string& n : names) n = upper_ascii(n);
  names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
  return names;
}

// Compiles a formula ("name = expression") or a plain expression with unknown names standing
// for NA series, so that the names of operands that do not exist yet are read too.
bool compile_probe(workfile& page, nobject& owner, const std::string& text, bool formula, RPNequation& probe) {
  const std::string compiled = formula ? owner.GetName().str() + " = " + text : text;
  rpn_compile(probe, compiled, formula ? kCompileGenr : 0, 1);
  return ErrorCode() == 0;
}

// The expression engine as the dependency records see it.
class PageDefinitionEngine final : public DefinitionEngine {
public:
  bool SourceNames(workfile& page, nobject& owner, const std::string& text, bool formula,
                   std::vector<std::string>& names, bool& readsOwner) override {
    WorkfileExprPage view(page);
    RPNequation probe(&view);
    if (!compile_probe(page, owner, text, formula, probe)) return false;
    readsOwner = formula && (probe.properties & kPropReadsTarget) != 0;
    names = equation_sources(probe, formula);
    return true;
  }
  bool Compute(workfile& page, nobject& owner, const std::string& formula, int obs) override {
    const int n = page.ObsCount();
    const ObsSelection selection = obs < 0 ? ObsSelection::Range(0, n - 1) : ObsSelection::Range(obs, obs);
    return evaluate(page, owner.GetName().str() + " = " + formula, selection) != nullptr;
  }
  std::vector<int> ReadOffsets(workfile& page, nobject& owner, const std::string& text, bool formula,
                               const std::string& source, bool& whole) override {
    std::vector<int> offsets;
    WorkfileExprPage view(page);
    RPNequation probe(&view);
    ErrorSetAside saved;
    whole = false;
    if (!compile_probe(page, owner, text, formula, probe)) {
      ClearError();
      whole = true;
      return offsets;
    }
    const std::string wanted = upper_ascii(source);
    for (size_t i = formula ? 1 : 0; i < probe.operands.size(); ++i)
      if (upper_ascii(probe.operands[i].name) == wanted) offsets.push_back(probe.operands[i].lag);
    // Lags computed at run time, or the source read as an object or by a function of the whole
    // series: any observation may follow.
    std::vector<std::string> wholeReads;
    for (const RPNOperand& o : probe.objectOperands) wholeReads.push_back(o.name);
    probe.AddSeriesFunctionDependencies(wholeReads);
    for (const std::string& n : wholeReads)
      if (upper_ascii(n) == wanted) whole = true;
    if (probe.properties & kPropComputedLags) whole = true;
    return offsets;
  }
};

PageDefinitionEngine& page_engine() {
  static PageDefinitionEngine engine;
  return engine;
}

bool guard_rename(workfile& page, nobject& obj, const vstring& name) {
  // A new object reads nothing yet; a named one may read the name through records from files.
  if (!obj.GetName().str().empty()) bind_page_records(page);
  if (!obj.GetName().str().empty() && reads_placeholder(obj, upper_ascii(name.str()))) {
    SetErrorText(kErrRenameCircular, vstring(), vstring("for " + name.str()));
    return false;
  }
  return placeholder_accepts(page, obj, upper_ascii(name.str()));
}

void name_changed(workfile& page, const vstring& name) { update_dependents(page, name); }

void object_leaving(workfile& page, nobject& obj) { forget_dependents(obj); }

// Whether the selection holds exactly one observation, and which.
int single_observation(workfile& page, sample* smpl) {
  if (!smpl) return -1;
  int found = -1;
  const uint8_t* mask = smpl->Mask();
  for (int t = 0; t < page.ObsCount(); ++t)
    if (mask[t]) {
      if (found >= 0) return -1;
      found = t;
    }
  return found;
}

}  // namespace

nobject* generate_series(workfile& page, const std::string& assignment, sample* smpl, bool backward) {
  if (ErrorCode()) return nullptr;
  sample* used = smpl ? smpl : page.CurrentSample();
  nobject* target = evaluate(page, assignment, selection_of(page, used), backward);
  if (!target) return nullptr;
  // Values assigned by hand replace a formula: the series keeps them from now on.
  const bool wasFormula = series_formula_of(*target) != nullptr;
  drop_formula(*target);
  // One observation assigned: only what reads that observation is recomputed.
  const int only = wasFormula ? -1 : single_observation(page, used);
  if (only >= 0) {
    ErrorSetAside saved;
    bind_page_records(page);
    if (dependency_record(*target)) {
      target->MarkModified();  // the announcement carries the assignment's time
      notify_observation_changed(*target, only);
      return target;
    }
  }
  update_dependents(page, target->GetName());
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
  bind_page_records(page);
  std::vector<std::string> sources;
  bool readsTarget = false;
  if (!page_engine().SourceNames(page, obj, expression, true, sources, readsTarget)) return false;
  {
    // Compiled as typed: every name must exist.
    WorkfileExprPage view(page);
    RPNequation probe(&view);
    rpn_compile(probe, obj.GetName().str() + " = " + expression, kCompileGenr);
    if (ErrorCode()) return false;
  }
  // A formula may not read its own series, directly or through other formulas.
  bool cycle = readsTarget;
  for (const std::string& name : sources) {
    nobject* source = page.FindObject(vstring(name), 0, false);
    const dependencySpec* record = source ? dependency_record(*source) : nullptr;
    if (source == &obj || (record && record->SourcesInclude(obj))) cycle = true;
  }
  if (cycle) {
    SetErrorText(kErrCircularReference, vstring(), vstring("for " + obj.GetName().str()));
    return false;
  }
  evaluate(page, obj.GetName().str() + " = " + expression, selection_of(page, nullptr));
  if (ErrorCode()) return false;
  if (!set_series_formula_text(obj, expression)) {
    SetErrorText(kErrMayNotModify, obj.GetName(), vstring());
    return false;
  }
  if (dependencySpec* record = dependency_record(obj)) record->AdoptPage(&page);
  if (!set_series_formula_sources(obj, std::move(sources))) return false;
  update_dependents(page, obj.GetName());
  return !ErrorCode();
}

void update_dependents(workfile& page, const vstring& name) {
  // An error of single observations of the change stays pending; what reads it follows anyway.
  int32_t groupError = 0;
  {
    ErrorSetAside saved;
    bind_page_records(page);
    nobject* obj = page.FindObject(name, 0, false);
    if (!obj) {
      notify_placeholder_dependents(page, upper_ascii(name.str()));
      return;
    }
    lists_adopt_object(page, *obj);
    if (const auto* group = dynamic_cast<const groupDependencySpec*>(dependency_record(*obj)); group && group->Circular())
      groupError = kErrCircularGroup;
    notify_dependents(*obj);
  }
  if (groupError && !ErrorCode()) SetError(groupError);
}

void register_dependency_updating() {
  set_definition_engine(&page_engine());
  set_page_dependency_hooks(guard_rename, name_changed, object_leaving);
}

void refresh_page_formulas(workfile& page) {
  if (ErrorCode()) return;
  ErrorSetAside saved;
  recompute_page_records(page);
}
