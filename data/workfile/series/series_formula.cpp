/*
 * Keeps formula-defined series in step with their sources through the dependency record in the
 * object's header. A named owner is computed by the definition engine, as a whole or for single
 * observations; an unnamed one is an expression series that its page refills as a whole. A failed
 * computation clears the values and leaves its error code in the record, not in the global error
 * state. The free functions at either end of the flow attach, find or change that record.
 */
#include "data/workfile/series/series_formula.h"

#include <algorithm>

#include "core/errors/error_state.h"
#include "core/objects/nobject.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

workfile* page_of(nobject& obj) { return dynamic_cast<workfile*>(obj.GetHolder()); }

// The qualified call passes over any overriding GetName, so an expression series with a name
// override still counts as unnamed.
bool owner_is_unnamed(const nobject& owner) { return owner.nobject::GetName().isNull(); }

}  // namespace

void clear_series_values(nobject& obj) {
  // Text is tested first because Fill does nothing for a series without its own array, so the old
  // strings would stay.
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

bool seriesDepSpec::IsFormula() const { return !owner_is_unnamed(Owner()); }

void seriesDepSpec::Recompute() {
  if (Expression().empty()) return;
  // This can only lift the circular mark, never set it: the mark goes once the owner is no longer
  // among its own sources.
  SetCircular(Circular() && SourcesInclude(Owner()));
  bool computed = false;
  if (Valid() && !Circular() && Page()) {
    if (!IsFormula()) {
      auto* s = dynamic_cast<series*>(&Owner());
      computed = s && Page()->RefillExprSeries(*s);
    } else if (DefinitionEngine* engine = definition_engine()) {
      computed = engine->Compute(*Page(), Owner(), Expression(), -1);
    }
  }
  if (!computed) clear_series_values(Owner());
  // The code is saved in the record and then cleared, so one failing formula does not block later
  // work that first checks for a pending error.
  SetLastError(ErrorCode());
  ClearError();
}

void make_unnamed_formula(series& s, workfile& page, const std::string& text) {
  NobHeader* h = s.header();
  if (ErrorCode() || !h || !owner_is_unnamed(s) || !definition_engine()) return;
  ErrorSetAside saved;
  if (auto* existing = dynamic_cast<seriesDepSpec*>(h->dependency)) {
    // Asked for again after a source went: it reads the page's objects of those names now.
    if (!existing->Valid()) existing->Bind();
    ClearError();
    return;
  }
  // A record of another kind is already in the header and must not be replaced.
  if (h->dependency) return;
  auto* record = new seriesDepSpec(s, &page, text);
  h->dependency = record;
  if (!record->Bind()) {
    // The header lets go of the record before it is deleted, so it never points to freed memory.
    h->dependency = nullptr;
    delete record;
  }
  ClearError();
}

bool seriesDepSpec::UpdateObservation(nobject& source, int obs) {
  if (!IsFormula()) {
    // The page computes an expression series as a whole.
    if (source.Stamp() < Owner().Stamp() || !Valid() || Circular()) return false;
    // Reached only when the source's stamp is not older than the owner's: source 7 against owner 9
    // is skipped, while equal stamps recompute.
    RecomputeNow();
    return true;
  }
  std::vector<int> reading;
  switch (ObservationsReading(source, obs, reading)) {
    case ObservationReach::None: return false;
    case ObservationReach::Whole: return true;
    case ObservationReach::Some: break;
  }
  std::vector<int> changed;
  for (int k : reading) {
    // An observation can be listed more than once: 3, 3, 4 computes 3 and 4 once each.
    if (std::find(changed.begin(), changed.end(), k) != changed.end()) continue;
    // An observation that cannot be computed is cleared and still counts as changed, because its
    // dependents must see the missing value.
    if (!definition_engine()->Compute(*Page(), Owner(), Expression(), k)) clear_series_observation(Owner(), k);
    ClearError();
    changed.push_back(k);
  }
  // Dependents are told only after all observations are computed, so one that reads several of
  // them does not meet a mix of old and new values.
  for (int k : changed) {
    Owner().MarkModified();
    notify_observation_changed(Owner(), k);
  }
  return !changed.empty();
}

bool seriesDepSpec::SourceDeleted(nobject& source, bool clear) {
  // Value maps are handled first: losing one changes the labels shown but not the numbers, so no
  // recomputation is needed.
  if (ValueMapDeleted(source)) return true;
  if (IsFormula()) return RpnDepSpec::SourceDeleted(source, clear);
  // An expression series waits for no name: it is bound again when it is next asked for, and
  // leaves no placeholder that would keep the name from objects of other kinds.
  RemoveSource(source);
  // Marked invalid before recomputing, so Recompute skips the refill and clears the values.
  // make_unnamed_formula binds such a record again later.
  SetValid(false);
  RecomputeNow();
  return true;
}

bool seriesDepSpec::ValueMapDeleted(nobject& source) {
  auto* owner = dynamic_cast<series*>(&Owner());
  if (!owner || source.TypeCode() != kTypeValMapObject) return false;
  const std::string name = source.GetName().str();
  if (owner->ValueMap() != &source && std::find(Sources().begin(), Sources().end(), name) != Sources().end())
    return false;  // the formula reads it by name
  // The pointer is dropped here because the map is going away and DisplayText would otherwise
  // still use it.
  if (owner->ValueMap() == &source) owner->SetValueMap(nullptr);
  RemoveSource(source);
  notify_dependents(Owner());
  RefreshViews(true);
  return true;
}

const SeriesFormula* series_formula_of(const nobject& obj) {
  const NobHeader* h = obj.header();
  const auto* f = h ? dynamic_cast<const SeriesFormula*>(h->dependency) : nullptr;
  // A record may exist only to hold a value map as source; its expression is empty and it does not
  // count as a formula.
  return f && !f->Expression().empty() ? f : nullptr;
}

bool set_series_formula_text(nobject& obj, const std::string& expression) {
  NobHeader* h = obj.header();
  if (!h) return false;
  if (h->dependency && !dynamic_cast<SeriesFormula*>(h->dependency)) return false;
  if (auto* f = dynamic_cast<SeriesFormula*>(h->dependency)) {
    // Empty text removes the formula, but the record may still be needed for other sources, so
    // dropping it is left to drop_empty_record.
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
  // Having no formula to bind is success; false comes only from BindNames.
  if (!f || f->Expression().empty()) return true;
  return f->BindNames(std::move(names));
}
