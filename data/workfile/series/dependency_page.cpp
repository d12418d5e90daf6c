/*
 * Gives the objects of a page their dependency records and brings those records up to date.
 * bind_page_records handles each object by its kind, then hands placeholders over to the objects
 * that now have their names. recompute_page_records runs that binding first, since the update
 * order is read from the sources it finds, and passes the records with something to compute to
 * recompute_records.
 */
#include "data/workfile/series/dependency_page.h"

#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/dependency_groups.h"
#include "data/workfile/series/dependency_sample_group.h"
#include "data/workfile/series/dependency_spec.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_formula.h"
#include "data/workfile/series/value_map.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"

namespace {

constexpr int kTypeGroup = 38;

void bind_sample(workfile& page, sample& smpl) {
  const std::string condition = tracked_sample_condition(smpl);
  auto* record = dynamic_cast<sampleDepSpec*>(dependency_record(smpl));
  if (condition.empty()) {
    // The condition is gone, so clearing the text releases the sources before the record is
    // offered for deletion; record must not be used after drop_empty_record.
    if (record && !record->Expression().empty()) {
      record->SetDefinition(std::string());
      drop_empty_record(smpl);
    }
    return;
  }
  if (!record) record = static_cast<sampleDepSpec*>(ensure_dependency_record(smpl, &page));
  if (!record) return;
  // New text drops the old sources and resets the bound state, while unchanged text keeps the
  // sources already found.
  if (record->Expression() != condition) record->SetDefinition(condition);
  if (!record->SourcesKnown()) record->Bind();
}

// The objects of the page that now have the name of one of its placeholders.
std::vector<nobject*> taken_placeholder_names(workfile& page) {
  std::vector<nobject*> taken;
  for (phantomDep* placeholder : page_placeholders(page))
    if (nobject* obj = page.FindObject(placeholder->GetName(), 0, false)) taken.push_back(obj);
  ClearError();
  return taken;
}

}  // namespace

dependencySpec* ensure_dependency_record(nobject& obj, workfile* page) {
  NobHeader* h = obj.header();
  if (!h) return nullptr;
  if (h->dependency) {
    auto* record = dynamic_cast<dependencySpec*>(h->dependency);
    if (record) record->AdoptPage(page);
    return record;
  }
  dependencySpec* record = nullptr;
  if (auto* smpl = dynamic_cast<sample*>(&obj)) {
    record = new sampleDepSpec(*smpl, page, std::string());
  } else if (obj.TypeCode() == kTypeGroup) {
    record = new groupDependencySpec(static_cast<var_list&>(obj), page);
  } else if (obj.IsSeries()) {
    record = new seriesDepSpec(obj, page, std::string());
  } else {
    record = new dependencySpec(obj, page);
  }
  h->dependency = record;
  return record;
}

void bind_page_records(workfile& page) {
  ErrorSetAside saved;
  ClearError();
  for (const auto& obj : page.Objects()) {
    if (auto* smpl = dynamic_cast<sample*>(obj.get())) {
      bind_sample(page, *smpl);
    } else if (obj->TypeCode() == kTypeGroup) {
      auto* record = dynamic_cast<groupDependencySpec*>(ensure_dependency_record(*obj, &page));
      // A record made just above has noted no members yet, so a group that has members counts as
      // changed and gathers its sources here.
      if (record && record->MembersChanged()) record->RebuildSources();
    } else if (auto* map = dynamic_cast<ValMap*>(obj.get())) {
      map->Reattach();
    } else if (auto* record = dynamic_cast<RpnDepSpec*>(dependency_record(*obj))) {
      record->AdoptPage(&page);
      if (!record->Expression().empty() && !record->SourcesKnown()) record->Bind();
    }
    // Bind refuses to run while an error is pending, so an error left by one object would keep the
    // next ones unbound.
    ClearError();
  }
  // The names are collected before the first handover, because a placeholder is deleted once its
  // last dependent has moved to the object.
  for (nobject* obj : taken_placeholder_names(page)) {
    adopt_placeholder(page, *obj);
    ClearError();
  }
}

void recompute_page_records(workfile& page) {
  bind_page_records(page);
  std::vector<dependencySpec*> records;
  for (const auto& obj : page.Objects()) {
    dependencySpec* r = dependency_record(*obj);
    const auto* rpn = dynamic_cast<const RpnDepSpec*>(r);
    // Formula and sample records without text are left out; group and plain records have no text
    // and stay in.
    if (r && (!rpn || !rpn->Expression().empty())) records.push_back(r);
  }
  recompute_records(records);
}
