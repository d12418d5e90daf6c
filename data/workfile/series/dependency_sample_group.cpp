/*
 * Keeps sample masks and group members in step with the objects they read. A sample record takes
 * its sources from the condition after IF and either reapplies the whole specification or
 * re-evaluates single mask entries. A group record takes its sources from the member list, with
 * placeholders standing in for names that have no object, and compares that list with a noted copy
 * to see whether the sources must be gathered again. Both pass single-observation changes on
 * through notify_observation_changed.
 */
#include "data/workfile/series/dependency_sample_group.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/sample/sample_condition.h"
#include "data/workfile/series/dependency_groups.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "libs/common/text/text_helpers.h"
#include "platform/tabrixcommon/na.h"

using tabrix::common::upper_ascii;

namespace {

// Where " IF " starts in a specification (npos when it has none).
size_t if_position(const std::string& spec) {
  const size_t at = (" " + upper_ascii(spec) + " ").find(" IF ");
  return at == std::string::npos || at + 3 > spec.size() ? std::string::npos : at;
}

}  // namespace

std::string tracked_sample_condition(const sample& smpl) {
  if (!smpl.IsTracked()) return std::string();
  const std::string spec = smpl.Spec().str();
  const size_t at = if_position(spec);
  return at == std::string::npos ? std::string() : spec.substr(at + 3);
}

sampleDepSpec::sampleDepSpec(sample& owner, workfile* page, std::string condition)
    : RpnDepSpec(owner, page, std::move(condition)) {}

sample& sampleDepSpec::Sample() const { return static_cast<sample&>(Owner()); }

void sampleDepSpec::Recompute() {
  ranges_.clear();
  sample& smpl = Sample();
  if (Expression().empty()) return;
  // The flag can only be cleared here, once the sources no longer lead back to the sample.
  SetCircular(Circular() && SourcesInclude(Owner()));
  if (!Valid() || Circular()) {
    smpl.FillMask(0);
    smpl.ClearMask(true, true);
    return;
  }
  smpl.Reapply();
  // The error of Reapply is stored in the record before the pending one is cleared.
  SetLastError(ErrorCode());
  ClearError();
}

bool sampleDepSpec::InSampleRanges(int obs) {
  sample& smpl = Sample();
  if (ranges_.empty()) {
    const std::string spec = smpl.Spec().str();
    const size_t at = if_position(spec);
    const std::string rangePart = at == std::string::npos ? spec : spec.substr(0, at);
    // Ranges are parsed on a copy so that the sample's own mask stays as it is; a failed parse
    // leaves ranges_ empty and is tried again on the next call.
    sample scratch(smpl);
    bool outside = false;
    vstring rangeText;
    bool parsed = false;
    {
      ErrorSetAside saved;
      parsed = scratch.ParseRanges(vstring(rangePart.empty() ? std::string("@ALL") : rangePart), outside, rangeText);
    }
    if (!parsed) return false;
    const int n = scratch.Obs();
    ranges_.assign(scratch.Mask(), scratch.Mask() + n);
  }
  return obs >= 0 && obs < static_cast<int>(ranges_.size()) && ranges_[static_cast<size_t>(obs)] != 0;
}

bool sampleDepSpec::UpdateObservation(nobject& source, int obs) {
  SampleConditionCompiler* compiler = sample_condition_compiler();
  if (!compiler) return false;
  std::vector<int> reading;
  switch (ObservationsReading(source, obs, reading)) {
    case ObservationReach::None: return false;
    // RecomputeNow has already run for the whole sample inside ObservationsReading.
    case ObservationReach::Whole: return true;
    case ObservationReach::Some: break;
  }
  const std::string spec = Sample().Spec().str();
  const size_t at = if_position(spec);
  std::unique_ptr<SampleCondition> condition =
      compiler->Compile(*Page(), vstring(Expression()), vstring(spec.substr(0, at)), true);
  if (!condition) {
    ClearError();
    return false;
  }
  sample& smpl = Sample();
  bool any = false;
  for (int k : reading) {
    // The condition can only select within the ranges, so observations outside them keep their
    // mask.
    if (!InSampleRanges(k)) continue;
    const double v = condition->ValueAt(k);
    ClearError();
    // NA, infinite and zero results leave the observation out; a result of 0.5 or -1 includes it.
    smpl.MutableMask()[k] = (IsNA(v) || !std::isfinite(v) || v == 0) ? 0 : 1;
    smpl.ClearMask(true, true);
    smpl.MarkModified();
    notify_observation_changed(smpl, k);
    any = true;
  }
  return any;
}

groupDependencySpec::groupDependencySpec(var_list& group, workfile* page) : dependencySpec(group, page) {}

var_list& groupDependencySpec::Group() const { return static_cast<var_list&>(Owner()); }

std::vector<const nobject*> groupDependencySpec::MemberObjects() const {
  std::vector<const nobject*> objects;
  const var_list& list = Group();
  for (int i = 0; i < list.Count(); ++i) objects.push_back(list.Member(i));
  return objects;
}

// Compared position by position, so members in a new order also count as changed.
bool groupDependencySpec::MembersChanged() const { return MemberObjects() != members_; }

bool groupDependencySpec::AddChecked(nobject& source) {
  if (!AddSource(source)) return false;
  // The search runs after the source is added, so a longer loop through other records is found;
  // the source stays registered either way.
  if (!SourcesInclude(Owner())) return true;
  SetCircular(true);
  SetErrorText(kErrCircularGroup, vstring(), vstring());
  return false;
}

bool groupDependencySpec::RebuildSources() {
  DropSources(true);
  SetCircular(false);
  // Noted before any source is added, so MembersChanged stays false after a gathering stopped by a
  // cycle, until the list itself changes.
  members_ = MemberObjects();
  workfile* page = Page();
  if (!page) return false;
  const var_list& list = Group();
  for (int i = 0; i < list.Count(); ++i) {
    const ListMember& m = list.Entry(i);
    if (!m.object || m.own) continue;
    if (member_on_shared_na(m)) {
      const std::string name = member_base_name(m.name);
      if (!name.empty()) AddSource(*placeholder_for_name(*page, name, Owner(), kExpectGroupMember));
    } else if (member_is_expression(*page, m)) {
      if (!DefineMembers(m.name.str())) return false;
    } else if (!AddChecked(*m.object)) {
      return false;
    }
  }
  return true;
}

bool groupDependencySpec::DefineMembers(const std::string& text) {
  DefinitionEngine* engine = definition_engine();
  if (!engine || !Page()) return false;
  std::vector<std::string> names;
  bool readsOwner = false;
  if (!engine->SourceNames(*Page(), Owner(), text, false, names, readsOwner)) return false;
  for (const std::string& name : names) {
    nobject* obj = Page()->FindObject(vstring(name), 0, false);
    if (!obj) {
      AddSource(*placeholder_for_name(*Page(), name, Owner(), kExpectGroupMember));
    } else if (obj == &Owner()) {
      SetCircular(true);
      SetErrorText(kErrCircularGroup, vstring(), vstring());
      return false;
    } else if (!AddChecked(*obj)) {
      return false;
    }
  }
  return true;
}

void groupDependencySpec::RefreshExpressionMembers() {
  workfile* page = Page();
  if (!page) return;
  const var_list& list = Group();
  for (int i = 0; i < list.Count(); ++i)
    if (member_is_expression(*page, list.Entry(i))) {
      // An expression whose operands are gone has no values rather than stale ones.
      if (!page->MakeLink(list.Entry(i).name, false)) clear_series_values(*list.Member(i));
      ClearError();
    }
}

void groupDependencySpec::Recompute() {
  if (!Circular()) RefreshExpressionMembers();
}

bool groupDependencySpec::SourceDeleted(nobject& source, bool clear) {
  if (Page()) list_forget_object(Group(), *Page(), source);
  RemoveSource(source);
  const std::string name = upper_ascii(source.GetName().str());
  if (Page() && !name.empty()) AddSource(*placeholder_for_name(*Page(), name, Owner(), kExpectGroupMember));
  // Noted again so that MembersChanged does not report the change just handled.
  members_ = MemberObjects();
  Owner().MarkModified();
  return true;
}

bool groupDependencySpec::SourceReplaced(phantomDep& placeholder, nobject& object) {
  RemoveSource(placeholder);
  list_adopt_object(Group(), object);
  AddChecked(object);
  members_ = MemberObjects();
  RefreshExpressionMembers();
  Owner().MarkModified();
  // Sent after the expression members are refreshed, so that dependents read the new values.
  notify_dependents(Owner());
  return true;
}

bool groupDependencySpec::UpdateObservation(nobject& source, int obs) {
  // A group with a newer stamp than the source is left alone.
  if (source.Stamp() < Owner().Stamp()) return false;
  RefreshExpressionMembers();
  Owner().MarkModified();
  notify_observation_changed(Owner(), obs);
  return true;
}
