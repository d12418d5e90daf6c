/*
 * Stacks the sampled observations of a source page below those of a destination page, which may be
 * the same page. Questions, identifier names and the sample are settled before anything changes.
 * The source is then read into AppendItem snapshots, the destination is made undated and
 * lengthened, and each item is merged into an existing series, added as a new one, copied whole or
 * skipped, depending on the mode. Appended observation j sits at index n + j, where n is the old
 * count. Optional identifier series record each observation's date value and which side it came
 * from.
 */
#include "data/workfile/page_append.h"

#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/name_rules.h"
#include "core/objects/object_hooks.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/page.h"
#include "data/workfile/page_copy_support.h"
#include "data/workfile/page_recalculation.h"
#include "data/workfile/page_resize.h"
#include "data/workfile/page_restructure.h"
#include "data/workfile/page_restructure_checks.h"
#include "data/workfile/workbook.h"
#include "platform/tabrixcommon/na.h"
#include "platform/ui/ui_host.h"

namespace {


// One source object with its values at the appended observations, taken before the destination
// changes (the source may be the destination itself).
struct AppendItem {
  // Not owned. The object stays in its page, and its attributes or, for a non-series, its whole
  // content are read through this pointer after the destination has grown.
  nobject* object = nullptr;
  vstring name;
  int dataType = 0;  // 44 numeric, 15 alpha, 0 another object
  // Entry j belongs to the j-th selected observation. A numeric item fills numbers, an alpha item
  // fills texts, another object neither.
  std::vector<double> numbers;
  std::vector<vstring> texts;
};

int data_type_of(const nobject& obj) {
  // Goes by what the object is, not by its type code: whatever counts as a series is appended by
  // its values.
  if (!obj.IsSeries()) return 0;
  const auto& s = static_cast<const series&>(obj);
  return s.IsAlpha() ? kTypeAlphaObject : kTypeSeriesObject;
}

bool is_mergeable(const nobject* target, int dataType) {
  // The type code must equal the item's data type, which also makes the cast below valid, and the
  // kind must be numeric or text. A target that fails is not written to.
  if (!target || target->TypeCode() != dataType) return false;
  const auto* s = static_cast<const series*>(target);
  return s->Kind() == kSeriesNumeric || s->Kind() == kSeriesText;
}

// name + suffix, or name + suffix + 0, 1, ... when that is taken.
vstring suffixed_name(workfile& page, const vstring& name, const vstring& suffix) {
  // For X and the suffix _A the names tried are X_A, X_A0, X_A1 and so on, until no object of any
  // type has the name.
  const std::string stem = name.str() + suffix.str();
  if (!page.FindObject(vstring(stem), 0, false)) return vstring(stem);
  for (int n = 0;; ++n) {
    const vstring candidate(stem + std::to_string(n));
    if (!page.FindObject(candidate, 0, false)) return candidate;
  }
}

bool check_id_name(workfile& destination, workfile& source, vstring& name) {
  // The caller's string is changed in place, so SetName later gets the form checked here. An empty
  // name passes, meaning that no such series is wanted. Both pages are searched because source
  // objects may arrive under their own names.
  name.trim();
  name.upr();
  if (name.isNull()) return true;
  if (destination.FindObject(name, 0, false) || source.FindObject(name, 0, false)) {
    SetErrorText(kErrAlreadyExists, name, vstring());
    return false;
  }
  return check_object_name(name.optr(), true) == 0;
}

}  // namespace

bool page_append(workfile& destination, workfile& source, const AppendSpec& spec) {
  if (ErrorCode()) return false;
  const bool self = &destination == &source;
  ObjectEnvironment& env = object_environment();
  if (self && !answer_without_asking() &&
      env.AskYesNo(vstring("You have specified that a workfile page be appended to itself. Duplicate data will be "
                           "stacked in merged series.\n\nDo you want to continue?")) != kAnswerYes)
    return false;
  vstring obsIdName(spec.obsIdName), wfIdName(spec.workfileIdName);
  if (!check_id_name(destination, source, obsIdName) || !check_id_name(destination, source, wfIdName)) return false;
  vstring suffix(spec.suffix);
  suffix.upr();
  std::vector<int> selected;
  if (!sample_observations(source, spec.sample, selected)) return false;
  std::vector<nobject*> objects;
  if (spec.objectsMode == kAppendListedObjects) {
    source.SelectObjects(objects, spec.listed, vstring("*"), false);
  } else {
    // The other modes gather every object; the mode is applied item by item in the copy loop.
    for (const auto& obj : source.Objects()) objects.push_back(obj.get());
  }
  if (ErrorCode()) return false;
  const int n = destination.ObsCount();
  const int k = static_cast<int>(selected.size());
  if (k == 0) return true;
  if (!answer_without_asking() &&
      env.AskYesNo(vstring("Append will add " + std::to_string(k) +
                           " observations to the workfile and remove any workfile structure.\n\nDo you want to "
                           "continue?")) != kAnswerYes)
    return false;
  std::vector<AppendItem> items;
  for (nobject* obj : objects) {
    // The destination has its own constant, and a series that merely views the shared NA array has
    // no values of its own to append.
    if (obj == source.ConstantSeries() || (obj->IsSeries() && static_cast<series*>(obj)->IsSharedNAView())) continue;
    AppendItem item;
    item.object = obj;
    item.name = obj->GetName();
    item.dataType = data_type_of(*obj);
    if (item.dataType == kTypeSeriesObject) {
      const auto* s = static_cast<const series*>(obj);
      for (int i : selected) item.numbers.push_back(s->Value(i));
    } else if (item.dataType == kTypeAlphaObject) {
      const auto* a = static_cast<const seriesAlpha*>(obj);
      for (int i : selected) item.texts.push_back(a->GetText(i));
    }
    items.push_back(std::move(item));
  }
  std::vector<double> ownDates, sourceDates;
  // Date values are read now, while both pages still have their dates; the destination is about to
  // become undated. In a self-append the selected indexes lie below n, so ownDates already holds
  // them.
  if (!obsIdName.isNull()) {
    for (int i = 0; i < n; ++i) ownDates.push_back(observation_date_value(destination, i));
    for (int i : selected) sourceDates.push_back(self ? ownDates[i] : observation_date_value(source, i));
  }
  // First change to the destination. With n = 100 and k = 3 the new observations are 100 to 102.
  // Their values come from the items, since the source may be this same page.
  if (!set_page_undated(destination) || resize_page(destination, 0, n + k) != 1) return false;
  if (!obsIdName.isNull()) {
    auto s = std::make_unique<series>(destination);
    s->SetName(obsIdName, false);
    for (int i = 0; i < n; ++i) s->SetValue(i, ownDates[i]);
    for (int j = 0; j < k; ++j) s->SetValue(n + j, sourceDates[j]);
    destination.AddObject(std::move(s));
  }
  for (const AppendItem& item : items) {
    if (ErrorCode()) break;
    if (item.dataType == kTypeSeriesObject || item.dataType == kTypeAlphaObject) {
      const bool alpha = item.dataType == kTypeAlphaObject;
      nobject* existing = destination.FindObject(item.name, 0, false);
      series* target = nullptr;
      if (!existing) {
        if (spec.objectsMode == kAppendMatchingSeries) continue;
      } else if (is_mergeable(existing, item.dataType) && (alpha ? spec.mergeAlpha : spec.mergeSeries)) {
        target = static_cast<series*>(existing);
      } else if (alpha && item.name == "RESID") {
        continue;
      }
      // Either the name is free, and is kept, or its holder could not be merged into, and the new
      // series takes a suffixed name.
      if (!target) {
        const vstring name = existing ? suffixed_name(destination, item.name, suffix) : item.name;
        std::unique_ptr<series> made;
        if (alpha)
          made = std::make_unique<seriesAlpha>(destination, 1);
        else
          made = std::make_unique<series>(destination);
        made->SetName(name, false);
        copy_series_attributes(*made, *static_cast<series*>(item.object));
        // Taken before the move: the page then owns the object, and the loop below still fills it
        // through this pointer.
        target = made.get();
        destination.AddObject(std::move(made));
        if (ErrorCode()) break;
      }
      for (int j = 0; j < k; ++j) {
        if (alpha)
          static_cast<seriesAlpha*>(target)->SetText(n + j, item.texts[j]);
        else
          target->SetValue(n + j, item.numbers[j]);
      }
      target->MarkModified();
      continue;
    }
    if (item.object->TypeCode() == kTypeLink || item.name == "C") continue;
    // No series gets this far. In a self-append the object itself holds the name, so its copy is
    // always suffixed.
    if (spec.objectsMode != kAppendAllObjects && spec.objectsMode != kAppendListedObjects) continue;
    const vstring name =
        destination.FindObject(item.name, 0, false) ? suffixed_name(destination, item.name, suffix) : item.name;
    copy_object_into(destination, *item.object, name);
  }
  if (ErrorCode()) return false;
  if (!wfIdName.isNull()) {
    auto s = std::make_unique<series>(destination);
    s->SetName(wfIdName, false);
    s->SetFormatCode(47);
    for (int i = 0; i < n + k; ++i) s->SetValue(i, i < n ? 0 : 1);
    destination.AddObject(std::move(s));
  }
  // Recalculation waits until the appended values and the identifier series are in place, so
  // formulas see the full length.
  update_all_page(destination);
  destination.MarkChanged();
  if (destination.Workbook()) destination.Workbook()->SetModified(true);
  return ErrorCode() == 0;
}
