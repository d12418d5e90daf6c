/*
 * Computes series defined by a formula and manages the formula record that hangs on an object's
 * header. Values come from the definition engine, for the whole series or for single observations,
 * and a failed computation leaves NA or empty text instead of old values. The functions at the end
 * find, set or rebind that record and leave dependencies of another kind alone.
 */
#include "data/series/series_formula.h"

#include <algorithm>

#include "core/base/error_state.h"
#include "core/objects/nobject.h"
#include "data/series/alpha_series.h"
#include "data/series/series.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

workfile* page_of(nobject& obj) { return dynamic_cast<workfile*>(obj.GetHolder()); }

}  // namespace

void clear_series_values(nobject& obj) {
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&obj)) {
    for (int t = 0; t < alpha->fstringArray::Count(); ++t) alpha->SetText(t, vstring());
  } else if (auto* s = dynamic_cast<series*>(&obj)) {
    s->Fill(dNA);
  }
}

void clear_series_observation(nobject& obj, int obs) {
  if (auto* alpha = dynamic_cast<seriesAlpha*>(&obj)) {
    alpha->SetText(obs, vstring());
  } else if (auto* s = dynamic_cast<series*>(&obj)) {
    s->SetValue(obs, dNA);
  }
}

void seriesDepSpec::Recompute() {
  if (Expression().empty()) return;
  // The circular mark can only be lifted here, once the sources no longer lead back to the owner;
  // it is never set.
  SetCircular(Circular() && SourcesInclude(Owner()));
  DefinitionEngine* engine = definition_engine();
  // The tests run left to right, so the engine and the page are known to exist before Compute uses
  // them. The -1 asks for all observations.
  if (!Valid() || Circular() || !engine || !Page() || !engine->Compute(*Page(), Owner(), Expression(), -1))
    clear_series_values(Owner());
  // The code must be stored before ClearError wipes it.
  SetLastError(ErrorCode());
  ClearError();
}

bool seriesDepSpec::UpdateObservation(nobject& source, int obs) {
  std::vector<int> reading;
  switch (ObservationsReading(source, obs, reading)) {
    case ObservationReach::None: return false;
    case ObservationReach::Whole: return true;
    case ObservationReach::Some: break;
  }
  std::vector<int> changed;
  for (int k : reading) {
    // An observation listed twice is computed once: 3, 4, 3 gives 3 and 4.
    if (std::find(changed.begin(), changed.end(), k) != changed.end()) continue;
    if (!definition_engine()->Compute(*Page(), Owner(), Expression(), k)) clear_series_observation(Owner(), k);
    ClearError();
    changed.push_back(k);
  }
  // Notices go out after all observations are computed, so a listener that reads the owner finds
  // no stale value among them.
  for (int k : changed) {
    Owner().MarkModified();
    notify_observation_changed(Owner(), k);
  }
  return !changed.empty();
}

const SeriesFormula* series_formula_of(const nobject& obj) {
  const NobHeader* h = obj.header();
  const auto* f = h ? dynamic_cast<const SeriesFormula*>(h->dependency) : nullptr;
  return f && !f->Expression().empty() ? f : nullptr;
}

bool set_series_formula_text(nobject& obj, const std::string& expression) {
  NobHeader* h = obj.header();
  if (!h) return false;
  if (h->dependency && !dynamic_cast<SeriesFormula*>(h->dependency)) return false;
  if (auto* f = dynamic_cast<SeriesFormula*>(h->dependency)) {
    f->SetDefinition(expression);
    drop_empty_record(obj);
    return true;
  }
  // Empty text on an object without a record creates nothing and still counts as success.
  if (!expression.empty()) h->dependency = new SeriesFormula(obj, page_of(obj), expression);
  return true;
}

bool set_series_formula_sources(nobject& obj, std::vector<std::string> names) {
  NobHeader* h = obj.header();
  auto* f = h ? dynamic_cast<SeriesFormula*>(h->dependency) : nullptr;
  if (!f || f->Expression().empty()) return true;
  return f->BindNames(std::move(names));
}
